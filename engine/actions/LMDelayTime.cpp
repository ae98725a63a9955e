/*
 * A pause: copy and reverse both build a new delay of the same length, and each update leaves the
 * target untouched.
 */
#include "actions/LMDelayTime.h"

LMRef<LMDelayTime> LMDelayTime::actionWithDuration(lmTime duration)
{
    return lmInit(new LMDelayTime, [&](LMDelayTime& d) { return d.initWithDuration(duration); });
}

LMRef<LMAction> LMDelayTime::copy() const
{
    return actionWithDuration(duration_);
}

LMRef<LMFiniteTimeAction> LMDelayTime::reverse() const
{
    return actionWithDuration(duration_);
}

void LMDelayTime::update(lmTime)
{
}
