#include "RunLoop.h"

#include "LMSingleton.h"
#include "Log.h"
#include "VisibleChanges.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constinit LMSingleton<RunLoop> gMainLoop;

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

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock))
{
}

RunLoop::~RunLoop()
{
    // Holders of a timer may outlive the loop; they must see it as dead.
    for (auto& timer : timers_)
        timer->invalidate();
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
        if (accepted)
            waiting(queue).push_back(std::move(work));
    }
    if (!accepted) {
        lmLog("RunLoop: work sent to an ended run loop was dropped");
        return false;
    }
    wake_.notify_all();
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
    }
    wake_.notify_all();
    return timer;
}

bool RunLoop::performAtEndOfTurn(std::function<void()> hook)
{
    return enqueue(Queue::EndOfTurn, std::move(hook));
}

void RunLoop::stop()
{
    {
        LMLockGuard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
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

bool RunLoop::runOnce()
{
    bool ran = runQueued(Queue::Posted, runningWork_);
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

bool RunLoop::waitForWork(double limit)
{
    LMUniqueLock lock(mutex_);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(forever ? 0 : next - now);
    while (!stopRequested_ && !hasReadyWork(clock_->now())) {
        if (forever)
            lock.wait(wake_);
        else if (!lock.waitUntil(wake_, deadline))
            break;
    }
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
