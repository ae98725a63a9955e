/*
 * MoveTo stores an end point and works out the offset when it starts; MoveBy reuses it with a
 * fixed offset. Both move the node linearly from the start position by the offset times the eased
 * time.
 */
#include "actions/LMMoveActions.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

LMRef<LMMoveTo> LMMoveTo::actionWithDuration(lmTime duration, Point position)
{
    return lmInit(new LMMoveTo, [&](LMMoveTo& m) { return m.initWithDuration(duration, position); });
}

bool LMMoveTo::initWithDuration(lmTime duration, Point position)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    endPosition_ = position;
    return true;
}

LMRef<LMAction> LMMoveTo::copy() const
{
    return actionWithDuration(duration_, endPosition_);
}

void LMMoveTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    startPosition_ = lmActionNode(target)->position();
    delta_ = {endPosition_.x - startPosition_.x, endPosition_.y - startPosition_.y};
}

void LMMoveTo::update(lmTime time)
{
    // Start (10, 20), end (110, 20) and time 0.25 give (35, 20).
    lmActionNode(target_)->setPosition({startPosition_.x + delta_.x * time, startPosition_.y + delta_.y * time});
}

LMRef<LMMoveBy> LMMoveBy::actionWithDuration(lmTime duration, Point offset)
{
    return lmInit(new LMMoveBy, [&](LMMoveBy& m) { return m.initWithDuration(duration, offset); });
}

bool LMMoveBy::initWithDuration(lmTime duration, Point offset)
{
    // Calls the interval init, not LMMoveTo's, so endPosition_ keeps its default.
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    delta_ = offset;
    return true;
}

LMRef<LMAction> LMMoveBy::copy() const
{
    return actionWithDuration(duration_, delta_);
}

LMRef<LMFiniteTimeAction> LMMoveBy::reverse() const
{
    return actionWithDuration(duration_, {-delta_.x, -delta_.y});
}

void LMMoveBy::startWithTarget(LMObject* target)
{
    Point offset = delta_;
    // LMMoveTo's start recomputes delta_ from endPosition_, so the offset is saved around the call
    // and put back.
    LMMoveTo::startWithTarget(target);
    delta_ = offset;
}
