#include "RunLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

std::atomic<RunLoop*> gMainLoop{nullptr};
std::mutex gMainLoopMutex;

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
RunLoop& RunLoop::main()
{
    if (RunLoop* loop = gMainLoop.load(std::memory_order_acquire))
        return *loop;
    std::lock_guard lock(gMainLoopMutex);
    if (!gMainLoop.load(std::memory_order_relaxed))
        gMainLoop.store(new RunLoop, std::memory_order_release);
    return *gMainLoop.load(std::memory_order_relaxed);
}

void RunLoop::purgeMain()
{
    // Deleted after unlocking: what it frees may ask for the shared one again.
    RunLoop* purged = nullptr;
    {
        std::lock_guard lock(gMainLoopMutex);
        purged = gMainLoop.exchange(nullptr);
    }
    delete purged;
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock))
{
}

RunLoop::~RunLoop()
{
    // Holders of a timer may outlive the loop; they must see it as dead.
    for (auto& timer : timers_)
        timer->invalidate();
    RunLoop* self = this;
    gMainLoop.compare_exchange_strong(self, nullptr);
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(mutex_);
    const double shift = clock->now() - clock_->now();
    for (auto& timer : timers_)
        timer->setFireDate(timer->fireDate() + shift);
    clock_ = std::move(clock);
}

void RunLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake_.notify_all();
}

LMRef<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback callback)
{
    auto timer = LMRef<Timer>::adopt(new Timer(interval, repeats, std::move(callback)));
    {
        std::lock_guard lock(mutex_);
        timer->setFireDate(clock_->now() + timer->interval());
        timer->sequence_ = ++timersScheduled_;
        timers_.push_back(timer);
    }
    wake_.notify_all();
    return timer;
}

void RunLoop::performAtEndOfTurn(std::function<void()> hook)
{
    {
        std::lock_guard lock(mutex_);
        endOfTurn_.push_back(std::move(hook));
    }
    wake_.notify_all();
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

double RunLoop::nextTimerDate() const
{
    std::lock_guard lock(mutex_);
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

void RunLoop::dropInvalidTimers()
{
    std::erase_if(timers_, [](const LMRef<Timer>& t) { return !t->isValid(); });
}

// The pending list is swapped with a spare one and back, so that a steady loop reuses their
// storage and a nested turn (run from inside a callback) gets lists of its own.
bool RunLoop::runQueued(std::vector<std::function<void()>>& pending, std::vector<std::function<void()>>& spare)
{
    std::vector<std::function<void()>> running;
    {
        std::lock_guard lock(mutex_);
        if (pending.empty())
            return false;
        running.swap(spare);
        running.swap(pending);
    }
    for (auto& item : running)
        item();
    running.clear();
    std::lock_guard lock(mutex_);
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
        std::lock_guard lock(mutex_);
        now = clock_->now();
        dropInvalidTimers();
        for (const auto& timer : timers_) {
            const double date = timer->fireDate();
            if (date <= now)
                due.push_back({date, timer});
        }
    }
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
        timer->callback_(*timer);
    }
    due.clear();
    dueTimers_.swap(due);
    std::lock_guard lock(mutex_);
    dropInvalidTimers();
    return fired;
}

bool RunLoop::runOnce()
{
    bool ran = runQueued(posted_, runningWork_);
    ran |= fireDueTimers();
    ran |= runQueued(endOfTurn_, runningHooks_);
    return ran;
}

void RunLoop::runUntilIdle()
{
    while (true) {
        runOnce();
        std::lock_guard lock(mutex_);
        if (!hasReadyWork(clock_->now()))
            return;
    }
}

bool RunLoop::waitForWork(double limit)
{
    std::unique_lock lock(mutex_);
    const double now = clock_->now();
    if (stopRequested_ || hasReadyWork(now))
        return true;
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
    auto ready = [&] { return stopRequested_ || hasReadyWork(clock_->now()); };
    if (forever)
        wake_.wait(lock, ready);
    else
        wake_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::duration<double>(next - now), ready);
    return true;
}

bool RunLoop::takeStopRequest()
{
    std::lock_guard lock(mutex_);
    return std::exchange(stopRequested_, false);
}

bool RunLoop::runUntil(const std::function<bool()>& done)
{
    while (true) {
        runOnce();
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
        runOnce();
        if (takeStopRequest() || now() >= date)
            return;
        waitForWork(date);
    }
}
