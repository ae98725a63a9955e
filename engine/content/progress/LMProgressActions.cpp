/*
 * Two interval actions that drive a progress timer's percentage linearly. update receives the
 * normalised time and sets from + (to − from) × time. LMProgressTo reads its start from the target
 * when it starts, while LMProgressFromTo has both ends fixed at creation, and its reverse swaps
 * them. Both reach the target through timerOf on every step.
 */
#include "content/progress/LMProgressActions.h"

#include "actions/lmActionTarget.h"
#include "content/progress/LMProgressTimer.h"

namespace {

LMProgressTimer* timerOf(LMObject* target)
{
    return lmActionTargetAs<LMProgressTimer>(target, "LMProgressTimer");
}

} // namespace

LMRef<LMProgressTo> LMProgressTo::actionWithDuration(lmTime duration, float percent)
{
    return lmInit(new LMProgressTo, [&](LMProgressTo& action) { return action.initWithDuration(duration, percent); });
}

bool LMProgressTo::initWithDuration(lmTime duration, float percent)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    to_ = percent;
    return true;
}

LMRef<LMAction> LMProgressTo::copy() const
{
    return actionWithDuration(duration_, to_);
}

void LMProgressTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // For example, a timer at 100 with a target of 40 runs from 0 up to 40 rather than from 100
    // down to 40.
    from_ = timerOf(target)->percentage();
    // A full timer runs again from empty.
    if (from_ == 100)
        from_ = 0;
}

void LMProgressTo::update(lmTime time)
{
    // For example, from 20, to 80 and time 0.5 gives 50. Values outside 0..100 are clamped by
    // setPercentage.
    timerOf(target_)->setPercentage(from_ + (to_ - from_) * time);
}

LMRef<LMProgressFromTo> LMProgressFromTo::actionWithDuration(lmTime duration, float fromPercentage,
                                                             float toPercentage)
{
    return lmInit(new LMProgressFromTo, [&](LMProgressFromTo& action) {
        return action.initWithDuration(duration, fromPercentage, toPercentage);
    });
}

bool LMProgressFromTo::initWithDuration(lmTime duration, float fromPercentage, float toPercentage)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    from_ = fromPercentage;
    to_ = toPercentage;
    return true;
}

LMRef<LMAction> LMProgressFromTo::copy() const
{
    return actionWithDuration(duration_, from_, to_);
}

LMRef<LMFiniteTimeAction> LMProgressFromTo::reverse() const
{
    // The duration is kept; only the two ends trade places.
    return actionWithDuration(duration_, to_, from_);
}

void LMProgressFromTo::update(lmTime time)
{
    timerOf(target_)->setPercentage(from_ + (to_ - from_) * time);
}
