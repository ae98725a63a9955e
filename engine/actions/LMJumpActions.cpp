/*
 * A jump is a linear move by the offset plus a parabolic lift repeated jumps_ times. JumpTo reuses
 * the JumpBy update and only replaces the offset at start with the destination minus the current
 * position.
 */
#include "actions/LMJumpActions.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

#include <cmath>

LMRef<LMJumpBy> LMJumpBy::actionWithDuration(lmTime duration, Point offset, float height, uint64_t jumps)
{
    return lmInit(new LMJumpBy, [&](LMJumpBy& j) { return j.initWithDuration(duration, offset, height, jumps); });
}

bool LMJumpBy::initWithDuration(lmTime duration, Point offset, float height, uint64_t jumps)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    delta_ = offset;
    height_ = height;
    jumps_ = jumps;
    return true;
}

LMRef<LMAction> LMJumpBy::copy() const
{
    return actionWithDuration(duration_, delta_, height_, jumps_);
}

LMRef<LMFiniteTimeAction> LMJumpBy::reverse() const
{
    return actionWithDuration(duration_, {-delta_.x, -delta_.y}, height_, jumps_);
}

void LMJumpBy::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    startPosition_ = lmActionNode(target)->position();
}

void LMJumpBy::update(lmTime time)
{
    float phase = std::fmod(time * static_cast<float>(jumps_), 1.0f);
    // 4·phase·(1−phase) is 0 at each jump's start and end and 1 at its middle. With 2 jumps of
    // height 50, time 0.25 gives phase 0.5 and a lift of 50, and time 1 lands on start plus
    // offset.
    float y = height_ * 4 * phase * (1 - phase) + static_cast<float>(delta_.y) * time;
    float x = static_cast<float>(delta_.x) * time;
    lmActionNode(target_)->setPosition({startPosition_.x + x, startPosition_.y + y});
}

LMRef<LMJumpTo> LMJumpTo::actionWithDuration(lmTime duration, Point position, float height, uint64_t jumps)
{
    return lmInit(new LMJumpTo, [&](LMJumpTo& j) { return j.initWithDuration(duration, position, height, jumps); });
}

bool LMJumpTo::initWithDuration(lmTime duration, Point position, float height, uint64_t jumps)
{
    // The destination is stored as the offset too, but startWithTarget replaces that offset before
    // any update.
    if (!LMJumpBy::initWithDuration(duration, position, height, jumps))
        return false;
    destination_ = position;
    return true;
}

LMRef<LMAction> LMJumpTo::copy() const
{
    return actionWithDuration(duration_, destination_, height_, jumps_);
}

LMRef<LMFiniteTimeAction> LMJumpTo::reverse() const
{
    // Uses the interval base instead of LMJumpBy's negated offset.
    return LMActionInterval::reverse();
}

void LMJumpTo::startWithTarget(LMObject* target)
{
    LMJumpBy::startWithTarget(target);
    delta_ = {destination_.x - startPosition_.x, destination_.y - startPosition_.y};
}
