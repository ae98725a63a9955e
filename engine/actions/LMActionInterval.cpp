/*
 * The base of every timed action. initWithDuration and startWithTarget both reset the elapsed time
 * and the first-step flag, so a finished action can be started again. step turns the elapsed time
 * into the normalised time that update receives, and isDone compares elapsed time with the
 * duration. lmReverseInterval narrows a reverse to a timed action.
 */
#include "actions/LMActionInterval.h"

#include "Log.h"

#include <algorithm>
#include <cfloat>

LMRef<LMActionInterval> LMActionInterval::actionWithDuration(lmTime duration)
{
    return lmInit(new LMActionInterval, [&](LMActionInterval& a) { return a.initWithDuration(duration); });
}

bool LMActionInterval::init()
{
    LMAssert(false, "IntervalActionInit: Init not supported. Use InitWithDuration");
    return false;
}

bool LMActionInterval::initWithDuration(lmTime duration)
{
    if (!LMAction::init())
        return false;
    // Example: with duration 0, the first step calls update(0). A second step of 0.016 s gives
    // 0.016 / FLT_EPSILON, which is clamped to update(1).
    duration_ = duration == 0 ? FLT_EPSILON : duration;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

LMRef<LMAction> LMActionInterval::copy() const
{
    return actionWithDuration(duration_);
}

LMRef<LMFiniteTimeAction> LMActionInterval::reverse() const
{
    LMAssert(false, "LMIntervalAction: reverse not implemented.");
    return nullptr;
}

void LMActionInterval::startWithTarget(LMObject* target)
{
    LMFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void LMActionInterval::step(lmTime dt)
{
    if (firstTick_) {
        firstTick_ = false;
        // The first step drops its frame time, so the start state update(0) is shown even when
        // that frame was long.
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // A duration set to 0 after construction would divide 0 by 0; such an action is at its end.
    lmTime time = duration_ > 0 ? elapsed_ / duration_ : 1;
    update(std::min<lmTime>(1, time));
}

bool LMActionInterval::isDone() const
{
    // For a duration kept as epsilon, this is false after the first step (0 < epsilon) and true
    // after the second.
    return elapsed_ >= duration_;
}

void LMActionInterval::setAmplitudeRate(float rate)
{
    (void)rate;
    LMAssert(false, "IntervalAction (Amplitude): Abstract class needs implementation");
}

float LMActionInterval::getAmplitudeRate() const
{
    LMAssert(false, "IntervalAction (Amplitude): Abstract class needs implementation");
    return 0;
}

LMRef<LMActionInterval> lmReverseInterval(const LMActionInterval* action)
{
    LMRef<LMFiniteTimeAction> reversed = action->reverse();
    // The cast gives null when the reverse is an instant or other non-timed action, and the
    // assertion names the reversed action.
    auto* interval = dynamic_cast<LMActionInterval*>(reversed.get());
    LMAssert(interval != nullptr, "Action: the reverse of %s is not a timed action", action->description().c_str());
    return LMRef<LMActionInterval>(interval);
}
