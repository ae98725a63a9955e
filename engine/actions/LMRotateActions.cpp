/*
 * Rotation actions record the node's angle when they start and interpolate linearly in update. The
 * to-variant first reduces that angle and picks the direction with the two helpers at the top; the
 * by-variant uses the raw angle.
 */
#include "actions/LMRotateActions.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

#include <cmath>

float lmReduceAngle(float angle, float period)
{
    // fmod keeps the sign of the angle in both branches: with period 360, 450 gives 90 and -450
    // gives -90.
    return angle > 0 ? std::fmod(angle, period) : std::fmod(angle, -period);
}

float lmShortestTurn(float difference)
{
    // One fold of 360: 350 becomes -10 and -270 becomes 90.
    if (difference > 180)
        return difference - 360;
    if (difference < -180)
        return difference + 360;
    return difference;
}

LMRef<LMRotateTo> LMRotateTo::actionWithDuration(lmTime duration, float angle)
{
    return lmInit(new LMRotateTo, [&](LMRotateTo& r) { return r.initWithDuration(duration, angle); });
}

bool LMRotateTo::initWithDuration(lmTime duration, float angle)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    dstAngle_ = angle;
    return true;
}

LMRef<LMAction> LMRotateTo::copy() const
{
    return actionWithDuration(duration_, dstAngle_);
}

void LMRotateTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // Example: rotation 370 reduces to 10. With a goal of 350, the difference 340 folds to -20, so
    // the node turns to -10, which shows the same as 350.
    startAngle_ = lmReduceAngle(lmActionNode(target)->rotation(), 360);
    diffAngle_ = lmShortestTurn(dstAngle_ - startAngle_);
}

void LMRotateTo::update(lmTime time)
{
    lmActionNode(target_)->setRotation(startAngle_ + diffAngle_ * time);
}

LMRef<LMRotateBy> LMRotateBy::actionWithDuration(lmTime duration, float angle)
{
    return lmInit(new LMRotateBy, [&](LMRotateBy& r) { return r.initWithDuration(duration, angle); });
}

bool LMRotateBy::initWithDuration(lmTime duration, float angle)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    angle_ = angle;
    return true;
}

LMRef<LMAction> LMRotateBy::copy() const
{
    return actionWithDuration(duration_, angle_);
}

LMRef<LMFiniteTimeAction> LMRotateBy::reverse() const
{
    return actionWithDuration(duration_, -angle_);
}

void LMRotateBy::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // The angle is not reduced, so turning by 90 from 370 ends at 460.
    startAngle_ = lmActionNode(target)->rotation();
}

void LMRotateBy::update(lmTime time)
{
    lmActionNode(target_)->setRotation(startAngle_ + angle_ * time);
}
