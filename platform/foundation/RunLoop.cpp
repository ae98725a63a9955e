#include "RunLoop.h"

#include "LMSingleton.h"
#include "Log.h"
#include "VisibleChanges.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constinit LMSingleton<RunLoop> gMainLoop;

// A timer further away than this is waited for in several sleeps.
constexpr double kLongestSleep = 86400;

double clampedInterval(double seconds)
{
    return std::max(seconds, Timer::kMinimumInterval);
}

} // namespace

Timer::Timer(double interval, bool repeats, Callback callback)
    : interval_(clampedInterval(interval)), repeats_(repeats), callback_(std::move(callback))
{
}

void Timer::setInterval(double seconds)
{
    interval_.store(clampedInterval(seconds), std::memory_order_release);
}

// Workers may post to the main loop before the main thread first touched it.
LMRef<RunLoop> RunLoop::main()
{
    return gMainLoop.retained([] { return LMRef<RunLoop>::adopt(new RunLoop); });
}

void RunLoop::purgeMain()
{
    if (LMRef<RunLoop> loop = gMainLoop.take())
        loop->end();
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (wakeDescriptor_ < 0)
        lmLog("RunLoop: no eventfd (errno %d): work from other threads waits for the next timer", errno);
}

RunLoop::~RunLoop()
{
    // Holders of a timer may outlive the loop; they must see it as dead.
    for (auto& timer : timers_)
        timer->invalidate();
    if (wakeDescriptor_ >= 0)
        close(wakeDescriptor_);
}

// A worker may still hold the loop: what it posts from now on is refused. What is waiting is
// dropped here, on the purging thread, after unlocking: its end may post again.
void RunLoop::end()
{
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> hooks;
    std::vector<LMRef<Timer>> timers;
    {
        LMLockGuard lock(mutex_);
        ended_ = true;
        posted.swap(posted_);
        hooks.swap(endOfTurn_);
        timers.swap(timers_);
    }
    for (auto& timer : timers)
        timer->invalidate();
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    LMLockGuard lock(mutex_);
    const double shift = clock->now() - clock_->now();
    for (auto& timer : timers_)
        timer->setFireDate(timer->fireDate() + shift);
    clock_ = std::move(clock);
}

double RunLoop::now() const
{
    LMLockGuard lock(mutex_);
    return clock_->now();
}

bool RunLoop::enqueue(Queue queue, std::function<void()> work)
{
    bool accepted = false;
    {
        LMLockGuard lock(mutex_);
        accepted = !ended_;
        if (accepted) {
            waiting(queue).push_back(std::move(work));
            wake();
        }
    }
    if (!accepted) {
        lmLog("RunLoop: work sent to an ended run loop was dropped");
        return false;
    }
    return true;
}

bool RunLoop::post(std::function<void()> work)
{
    return enqueue(Queue::Posted, std::move(work));
}

LMRef<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback callback)
{
    auto timer = LMRef<Timer>::adopt(new Timer(interval, repeats, std::move(callback)));
    {
        LMLockGuard lock(mutex_);
        timer->setFireDate(clock_->now() + timer->interval());
        timer->sequence_ = ++timersScheduled_;
        timers_.push_back(timer);
        wake();
    }
    return timer;
}

bool RunLoop::performAtEndOfTurn(std::function<void()> hook)
{
    return enqueue(Queue::EndOfTurn, std::move(hook));
}

void RunLoop::stop()
{
    LMLockGuard lock(mutex_);
    stopRequested_ = true;
    wake();
}

void RunLoop::wake() const
{
    if (!sleeping_ || wakeDescriptor_ < 0)
        return;
    const uint64_t one = 1;
    // A full counter already wakes the loop.
    [[maybe_unused]] const ssize_t written = write(wakeDescriptor_, &one, sizeof one);
}

uint64_t RunLoop::addSource(int fd, std::function<bool()> pending, std::function<void()> ready)
{
    sources_.push_back({++sourcesAdded_, fd, std::move(pending), std::move(ready)});
    return sourcesAdded_;
}

void RunLoop::removeSource(uint64_t id)
{
    std::erase_if(sources_, [id](const Source& source) { return source.id == id; });
}

double RunLoop::nextTimerDate() const
{
    LMLockGuard lock(mutex_);
    double next = std::numeric_limits<double>::infinity();
    for (const auto& timer : timers_) {
        if (timer->isValid())
            next = std::min(next, timer->fireDate());
    }
    return next;
}

bool RunLoop::hasReadyWork(double now) const
{
    if (!posted_.empty() || !endOfTurn_.empty())
        return true;
    return std::any_of(timers_.begin(), timers_.end(),
                       [now](const LMRef<Timer>& t) { return t->isValid() && t->fireDate() <= now; });
}

void RunLoop::takeInvalidTimers()
{
    size_t kept = 0;
    for (LMRef<Timer>& timer : timers_) {
        if (!timer->isValid())
            droppedTimers_.push_back(std::move(timer));
        else if (&timers_[kept++] != &timer)
            timers_[kept - 1] = std::move(timer);
    }
    timers_.resize(kept);
}

void RunLoop::releaseDroppedTimers()
{
    // Swapped out first: an end that runs a nested turn finds an empty list of its own.
    std::vector<LMRef<Timer>> dropped;
    dropped.swap(droppedTimers_);
    dropped.clear();
    if (droppedTimers_.capacity() < dropped.capacity())
        droppedTimers_.swap(dropped);
}

// The waiting list is swapped with a spare one and back, so that a steady loop reuses their
// storage and a nested turn (run from inside a callback) gets lists of its own.
bool RunLoop::runQueued(Queue queue, WorkList& spare)
{
    WorkList running;
    {
        LMLockGuard lock(mutex_);
        WorkList& pending = waiting(queue);
        if (pending.empty())
            return false;
        running.swap(spare);
        running.swap(pending);
    }
    VisibleChanges::note();
    for (auto& item : running)
        item();
    running.clear();
    LMLockGuard lock(mutex_);
    if (spare.capacity() < running.capacity())
        spare.swap(running);
    return true;
}

bool RunLoop::fireDueTimers()
{
    std::vector<DueTimer> due;
    due.swap(dueTimers_);
    double now;
    {
        LMLockGuard lock(mutex_);
        now = clock_->now();
        takeInvalidTimers();
        for (const auto& timer : timers_) {
            const double date = timer->fireDate();
            if (date <= now)
                due.push_back({date, timer});
        }
    }
    releaseDroppedTimers();
    // std::sort, unlike std::stable_sort, needs no scratch buffer.
    std::sort(due.begin(), due.end(), [](const DueTimer& a, const DueTimer& b) {
        return a.fireDate != b.fireDate ? a.fireDate < b.fireDate : a.timer->sequence_ < b.timer->sequence_;
    });
    const bool fired = !due.empty();
    for (auto& [date, timer] : due) {
        // An earlier callback of this turn may have invalidated it.
        if (!timer->isValid())
            continue;
        if (timer->repeats()) {
            // Keep the cadence when on time, but never catch up after a stall.
            double next = date + timer->interval();
            if (next <= now)
                next = now + timer->interval();
            timer->setFireDate(next);
        } else {
            timer->invalidate();
        }
        if (timer->countsAsVisibleChange())
            VisibleChanges::note();
        timer->callback_(*timer);
    }
    due.clear();
    dueTimers_.swap(due);
    {
        LMLockGuard lock(mutex_);
        takeInvalidTimers();
    }
    releaseDroppedTimers();
    return fired;
}

bool RunLoop::runReadySources()
{
    bool ran = false;
    // By index and through a copy: a source's call may add or remove sources.
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (!std::exchange(sources_[i].isReady, false))
            continue;
        const std::function<void()> ready = sources_[i].ready;
        ready();
        ran = true;
    }
    return ran;
}

bool RunLoop::runOnce()
{
    // A caller that turns the loop itself sees the sources' events as one that sleeps does.
    lookAtSources();
    return turn();
}

bool RunLoop::turn()
{
    ++turns_;
    bool ran = runQueued(Queue::Posted, runningWork_);
    ran |= runReadySources();
    ran |= fireDueTimers();
    ran |= runQueued(Queue::EndOfTurn, runningHooks_);
    return ran;
}

void RunLoop::runUntilIdle()
{
    while (true) {
        runOnce();
        LMLockGuard lock(mutex_);
        if (!hasReadyWork(clock_->now()))
            return;
    }
}

void RunLoop::lookAtSources()
{
    if (!sources_.empty() && !takePendingSources())
        pollDescriptors(0);
}

bool RunLoop::takePendingSources()
{
    bool any = false;
    for (Source& source : sources_) {
        if (source.pending && source.pending()) {
            source.isReady = true;
            any = true;
        }
    }
    return any;
}

void RunLoop::pollDescriptors(double seconds)
{
    polled_.clear();
    polled_.push_back({wakeDescriptor_, POLLIN, 0});
    for (const Source& source : sources_)
        polled_.push_back({source.fd, POLLIN, 0});
    timespec timeout{};
    if (!std::isinf(seconds)) {
        // Whole microseconds, rounded up, so that the loop does not wake just before its timer.
        const auto micros = static_cast<int64_t>(std::ceil(std::min(seconds, kLongestSleep) * 1e6));
        timeout = {static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    }
    if (ppoll(polled_.data(), polled_.size(), std::isinf(seconds) ? nullptr : &timeout, nullptr) <= 0)
        return;
    if (polled_[0].revents != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = read(wakeDescriptor_, &count, sizeof count);
    }
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (polled_[i + 1].revents != 0)
            sources_[i].isReady = true;
    }
}

bool RunLoop::waitForWork(double limit)
{
    if (takePendingSources())
        return true;
    LMUniqueLock lock(mutex_);
    const double now = clock_->now();
    if (stopRequested_ || hasReadyWork(now)) {
        // A loop that always has work still hears its sources.
        lock.unlock();
        lookAtSources();
        return true;
    }
    double next = limit;
    for (const auto& timer : timers_) {
        if (timer->isValid())
            next = std::min(next, timer->fireDate());
    }
    const bool forever = next == std::numeric_limits<double>::infinity();
    if (clock_->isManual()) {
        if (forever)
            return false;
        clock_->advanceTo(std::max(now, next));
        return true;
    }
    // Whoever adds work from now on finds the loop asleep and wakes it.
    sleeping_ = true;
    lock.unlock();
    pollDescriptors(forever ? next : std::max(0.0, next - now));
    lock.lock();
    sleeping_ = false;
    return true;
}

bool RunLoop::takeStopRequest()
{
    LMLockGuard lock(mutex_);
    return std::exchange(stopRequested_, false);
}

bool RunLoop::runUntil(const std::function<bool()>& done)
{
    while (true) {
        turn();
        if (done())
            return true;
        if (takeStopRequest())
            return false;
        if (!waitForWork(std::numeric_limits<double>::infinity()))
            return false;
    }
}

void RunLoop::runUntilDate(double date)
{
    while (true) {
        turn();
        if (takeStopRequest() || now() >= date)
            return;
        waitForWork(date);
    }
}
