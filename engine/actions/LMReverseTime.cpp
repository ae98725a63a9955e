/*
 * Wraps a finite action and drives it with mirrored progress. Starting passes through to the inner
 * action, and stopping reaches the inner action only if it was started.
 */
#include "actions/LMReverseTime.h"

#include "actions/lmActionTarget.h"

#include "Log.h"

LMRef<LMReverseTime> LMReverseTime::actionWithAction(LMFiniteTimeAction* action)
{
    return lmInit(new LMReverseTime, [&](LMReverseTime& r) { return r.initWithAction(action); });
}

bool LMReverseTime::initWithAction(LMFiniteTimeAction* action)
{
    LMAssert(action != nullptr, "LMReverseTime: action should not be nil");
    LMAssert(action != other_.get(), "LMReverseTime: re-init doesn't support using the same arguments");
    // The wrapper lasts exactly as long as the inner action.
    if (!initWithDuration(action->duration()))
        return false;
    other_ = LMRef<LMFiniteTimeAction>(action);
    return true;
}

LMRef<LMAction> LMReverseTime::copy() const
{
    return actionWithAction(lmCopy(other_.get()).get());
}

LMRef<LMFiniteTimeAction> LMReverseTime::reverse() const
{
    return lmCopy(other_.get());
}

void LMReverseTime::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    other_->startWithTarget(target);
}

void LMReverseTime::stop()
{
    lmStopIfRunning(other_.get());
    LMActionInterval::stop();
}

void LMReverseTime::update(lmTime time)
{
    // At t = 0.25 the inner action is set to 0.75, so the wrapper begins at the inner action's end
    // state.
    other_->update(1 - time);
}
