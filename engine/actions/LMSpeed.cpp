/*
 * Wraps a timed action and scales the time of each step. The factor is read on every step, so
 * setSpeed takes effect at the next one.
 */
#include "actions/LMSpeed.h"

#include "actions/lmActionTarget.h"

#include "Log.h"

LMRef<LMSpeed> LMSpeed::actionWithAction(LMActionInterval* action, float speed)
{
    return lmInit(new LMSpeed, [&](LMSpeed& s) { return s.initWithAction(action, speed); });
}

bool LMSpeed::initWithAction(LMActionInterval* action, float speed)
{
    LMAssert(action != nullptr, "Speed: action must be non-nil");
    if (!LMAction::init())
        return false;
    innerAction_ = LMRef<LMActionInterval>(action);
    speed_ = speed;
    return true;
}

LMRef<LMAction> LMSpeed::copy() const
{
    return actionWithAction(lmCopy(innerAction_.get()).get(), speed_);
}

LMRef<LMSpeed> LMSpeed::reverse() const
{
    // Reverses the inner action and keeps the same factor.
    return actionWithAction(lmReverseInterval(innerAction_.get()).get(), speed_);
}

void LMSpeed::startWithTarget(LMObject* target)
{
    LMAction::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

void LMSpeed::stop()
{
    // The inner action is stopped only if it was started.
    lmStopIfRunning(innerAction_.get());
    LMAction::stop();
}

void LMSpeed::step(lmTime dt)
{
    // Speed 2 with dt 0.016 steps the inner action by 0.032.
    innerAction_->step(dt * speed_);
}

bool LMSpeed::isDone() const
{
    return innerAction_->isDone();
}
