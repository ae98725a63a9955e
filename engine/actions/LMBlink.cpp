/*
 * Toggles the target node's visibility by where the normalized time falls in each blink slice.
 * Reverse is an identical blink, since the pattern reads the same backwards.
 */
#include "actions/LMBlink.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

#include <cmath>

LMRef<LMBlink> LMBlink::actionWithDuration(lmTime duration, uint64_t blinks)
{
    return lmInit(new LMBlink, [&](LMBlink& b) { return b.initWithDuration(duration, blinks); });
}

bool LMBlink::initWithDuration(lmTime duration, uint64_t blinks)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    times_ = blinks;
    return true;
}

LMRef<LMAction> LMBlink::copy() const
{
    return actionWithDuration(duration_, times_);
}

LMRef<LMFiniteTimeAction> LMBlink::reverse() const
{
    return actionWithDuration(duration_, times_);
}

void LMBlink::update(lmTime time)
{
    if (isDone())
        return;
    // Each blink takes 1/times_ of the run. With 4 blinks the slice is 0.25: time 0.3 gives 0.05
    // (hidden), and 0.4 gives 0.15 (shown, past the half).
    float slice = 1.0f / static_cast<float>(times_);
    float within = std::fmod(time, slice);
    lmActionNode(target_)->setVisible(within > slice / 2);
}
