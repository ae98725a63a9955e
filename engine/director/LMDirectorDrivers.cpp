/*
 * Implements the frame drivers, which differ in what calls drawScene. The timer and display-link
 * drivers change their interval by stopping and restarting their source. The main-thread loop
 * drains the run loop around each frame until its flag is cleared. The threaded driver runs a
 * secondary thread that posts one frame request at a time to the main run loop and waits on a
 * condition variable until that frame is drawn or the shared state is cancelled. Each start resets
 * the time base, and the timer, threaded and display-link destructors stop their drivers.
 */
#include "director/LMDirectorDrivers.h"

#include "Log.h"
#include "LMMutex.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>

namespace {

// A paused director's loops wait this long between frames.
constexpr std::chrono::microseconds kPausedSleep{250000};

} // namespace

// --- Timer -------------------------------------------------------------------------------------

LMDirectorTimer::~LMDirectorTimer()
{
    // The timer's callback captures this, so it must be invalidated before the director is freed.
    stopAnimation();
}

void LMDirectorTimer::startAnimation()
{
    LMAssert(!animationTimer_, "animationTimer must be nil. Calling startAnimation twice?");
    setLastUpdateToNow();
    animationTimer_ = RunLoop::main()->scheduleTimer(animationInterval_, true, [this](Timer&) { mainLoop(); });
    animationTimer_->setCountsAsVisibleChange(false);
}

void LMDirectorTimer::stopAnimation()
{
    if (!animationTimer_)
        return;
    animationTimer_->invalidate();
    animationTimer_ = nullptr;
}

void LMDirectorTimer::setAnimationInterval(double seconds)
{
    animationInterval_ = seconds;
    if (!animationTimer_)
        return;
    stopAnimation();
    // Restarting is the only way the period changes. It also resets lastUpdate_, so the step is
    // measured from the restart.
    startAnimation();
}

// --- Main-thread loop --------------------------------------------------------------------------

void LMDirectorFast::startAnimation()
{
    LMAssert(!isRunning_, "isRunning must be NO. Calling startAnimation twice?");
    setLastUpdateToNow();
    isRunning_ = true;
    // Posted rather than called, so startAnimation returns and the loop runs inside that later
    // run-loop turn. It looks the director up again and does nothing if the shared director was
    // purged or is of another type by then.
    RunLoop::main()->post([] {
        if (auto* director = dynamic_cast<LMDirectorFast*>(shared_.peek()))
            director->mainLoop();
    });
}

void LMDirectorFast::stopAnimation()
{
    // Only clears the flag. The loop notices it after finishing its current frame and draining.
    isRunning_ = false;
}

void LMDirectorFast::setAnimationInterval(double)
{
    LUMARALOG("FastDirectory doesn't support setAnimationInterval, yet");
}

void LMDirectorFast::mainLoop()
{
    const LMRef<RunLoop> runLoop = RunLoop::main();
    while (isRunning_) {
        // Pending run-loop work (timers, touches, posts) is drained before and after each frame,
        // because this loop never returns to the run loop itself.
        while (runLoop->runOnce()) {
        }
        if (isPaused())
            std::this_thread::sleep_for(kPausedSleep);
        drawScene();
        while (runLoop->runOnce()) {
        }
    }
}

// --- Secondary thread --------------------------------------------------------------------------

// Shared by the director, its thread and the frame requests waiting in the main run loop, so
// that a request that runs after a stop finds the cancel flag instead of a freed director.
struct LMDirectorFastThreaded::ThreadState {
    LMMutex mutex;
    std::condition_variable wake;
    bool cancelled LM_GUARDED_BY(mutex) = false;
    // requested numbers the frames 1, 2, 3 and so on. drawn is the number of the last frame the
    // main thread finished.
    uint64_t requested LM_GUARDED_BY(mutex) = 0;
    uint64_t drawn LM_GUARDED_BY(mutex) = 0;
};

LMDirectorFastThreaded::~LMDirectorFastThreaded()
{
    stopAnimation();
}

void LMDirectorFastThreaded::startAnimation()
{
    LMAssert(!isRunning(), "isRunning must be NO. Calling startAnimation twice?");
    setLastUpdateToNow();
    isRunning_.store(true, std::memory_order_release);
    // A fresh state for each start, so requests still queued from an earlier run only ever see
    // their own state's cancel flag.
    threadState_ = std::make_shared<ThreadState>();
    thread_ = std::thread(&LMDirectorFastThreaded::threadLoop, this, threadState_);
}

void LMDirectorFastThreaded::stopAnimation()
{
    // Cleared first, so a thread between requests sees the stop and goes to wait for cancelled.
    isRunning_.store(false, std::memory_order_release);
    if (!thread_.joinable())
        return;
    {
        LMLockGuard lock(threadState_->mutex);
        // Set under the lock, so a thread that has just checked cancelled cannot miss the
        // notification that follows.
        threadState_->cancelled = true;
    }
    threadState_->wake.notify_all();
    thread_.join();
    // Requests still queued in the run loop keep the old state alive through their captured
    // pointer and find it cancelled.
    threadState_ = nullptr;
}

void LMDirectorFastThreaded::setAnimationInterval(double)
{
    LUMARALOG("FastDirector doesn't support setAnimationInterval, yet");
}

void LMDirectorFastThreaded::threadLoop(std::shared_ptr<ThreadState> state)
{
    // The lock is held throughout, except while a request is posted and while waiting.
    LMUniqueLock lock(state->mutex);
    while (!state->cancelled) {
        if (!isRunning()) {
            // A stop is under way and needs the lock to cancel: wait for it, never spin.
            while (!state->cancelled)
                lock.wait(state->wake);
            break;
        }
        // Asks the main thread for one frame and waits until it is drawn or the driver stops.
        const uint64_t frame = ++state->requested;
        lock.unlock();
        postFrame(state, frame);
        lock.lock();
        // Waits until the main thread records this frame as drawn. A cancel also ends the wait, so
        // join cannot hang on a frame that will never be drawn.
        while (!state->cancelled && state->drawn < frame)
            lock.wait(state->wake);
        if (isPaused()) {
            const auto until = std::chrono::steady_clock::now() + kPausedSleep;
            // Keeps waiting until the deadline passes or the state is cancelled, so notifications
            // from drawn frames do not shorten the paused interval.
            while (!state->cancelled && lock.waitUntil(state->wake, until)) {
            }
        }
    }
}

void LMDirectorFastThreaded::postFrame(const std::shared_ptr<ThreadState>& state, uint64_t frame)
{
    RunLoop::main()->post([this, state, frame] {
        {
            LMLockGuard guard(state->mutex);
            // Checked under the lock, so a frame requested before a stop is not drawn after it.
            if (state->cancelled)
                return;
        }
        // Drawn without the lock held. stopAnimation runs on this same main thread, so it cannot
        // be cancelling meanwhile.
        drawScene();
        {
            LMLockGuard guard(state->mutex);
            state->drawn = frame;
        }
        state->wake.notify_all();
    });
}

// --- Display link ------------------------------------------------------------------------------

LMDirectorDisplayLink::~LMDirectorDisplayLink()
{
    stopAnimation();
}

void LMDirectorDisplayLink::startAnimation()
{
    LMAssert(!displayLink_, "displayLink must be nil. Calling startAnimation twice?");
    setLastUpdateToNow();
    displayLink_ = DisplayLink::create([this](DisplayLink&) { mainLoop(); });
    // Intervals shorter than one refresh still draw once per refresh.
    const auto frames = static_cast<int64_t>(std::floor(animationInterval_ * 60));
    // For example, an interval of 0.25 s gives floor(15) = 15 refreshes, while 1/120 s gives
    // floor(0.5) = 0, raised to 1.
    displayLink_->setFrameInterval(std::max<int64_t>(1, frames));
    displayLink_->addToRunLoop(*RunLoop::main());
}

void LMDirectorDisplayLink::stopAnimation()
{
    if (!displayLink_)
        return;
    displayLink_->invalidate();
    displayLink_ = nullptr;
}

void LMDirectorDisplayLink::setAnimationInterval(double seconds)
{
    animationInterval_ = seconds;
    if (!displayLink_)
        return;
    stopAnimation();
    // The restart also resets lastUpdate_.
    startAnimation();
}
