/*
 * Drives a callback from a repeating run-loop timer whose period is frameInterval refreshes of
 * 1/60 s, stamping each call with the run loop's time. The timer's closure holds the link, and
 * invalidate stops the timer and drops it.
 */
#include "DisplayLink.h"

LMRef<DisplayLink> DisplayLink::create(Callback callback)
{
    LMRef<DisplayLink> link = LMRef<DisplayLink>::adopt(new DisplayLink);
    link->callback_ = std::move(callback);
    return link;
}

DisplayLink::~DisplayLink()
{
    if (timer_)
        timer_->invalidate();
}

void DisplayLink::setFrameInterval(int64_t frames)
{
    // Example: 0 or -3 becomes 1; 2 gives a 1/30 s period, applied at once to a running timer.
    frameInterval_ = frames < 1 ? 1 : frames;
    if (timer_)
        timer_->setInterval(frameInterval_ * kRefreshInterval);
}

void DisplayLink::addToRunLoop(RunLoop& runLoop)
{
    // An invalidated link never restarts, and adding the link again while it runs is ignored.
    if (!valid_ || timer_)
        return;
    scheduleOn(runLoop);
}

void DisplayLink::scheduleOn(RunLoop& runLoop)
{
    runLoop_ = &runLoop;
    // The timer's call keeps the link alive: the run loop is the link's owner while it runs.
    LMRef<DisplayLink> self(this);
    timer_ = runLoop.scheduleTimer(frameInterval_ * kRefreshInterval, true, [self](Timer&) {
        self->timestamp_ = self->runLoop_->now();
        self->callback_(*self);
    });
    timer_->setCountsAsVisibleChange(false);
}

void DisplayLink::invalidate()
{
    valid_ = false;
    if (timer_)
        timer_->invalidate();
    timer_ = nullptr;
}
