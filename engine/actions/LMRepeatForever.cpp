/*
 * Keeps a timed inner action cycling: start passes the target to both this action and the inner
 * one, and each step forwards the time to the inner action, then restarts it on the same target
 * once it reports done.
 */
#include "actions/LMRepeatForever.h"

#include "Log.h"

LMRef<LMRepeatForever> LMRepeatForever::actionWithAction(LMActionInterval* action)
{
    return lmInit(new LMRepeatForever, [&](LMRepeatForever& r) { return r.initWithAction(action); });
}

bool LMRepeatForever::initWithAction(LMActionInterval* action)
{
    LMAssert(action != nullptr, "RepeatForever: action must be non-nil");
    if (!LMAction::init())
        return false;
    innerAction_ = LMRef<LMActionInterval>(action);
    return true;
}

LMRef<LMAction> LMRepeatForever::copy() const
{
    return actionWithAction(lmCopy(innerAction_.get()).get());
}

LMRef<LMRepeatForever> LMRepeatForever::reverse() const
{
    return actionWithAction(lmReverseInterval(innerAction_.get()).get());
}

void LMRepeatForever::startWithTarget(LMObject* target)
{
    LMAction::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

void LMRepeatForever::step(lmTime dt)
{
    innerAction_->step(dt);
    if (!innerAction_->isDone())
        return;
    // This is dt plus the gap between the inner duration and its elapsed time. Example: duration
    // 2, elapsed 2.2 and dt 0.3 give 0.1.
    lmTime overrun = dt + (innerAction_->duration() - innerAction_->elapsed());
    // The inner action is restarted with the target this action runs on, and this must come before
    // the step below.
    innerAction_->startWithTarget(target_);
    // The restarted action's first step: applies its start state and drops the time.
    innerAction_->step(overrun);
}

bool LMRepeatForever::isDone() const
{
    return false;
}
