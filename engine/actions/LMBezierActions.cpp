/*
 * Implements cubic Bezier moves. LMBezierBy treats its configured points as offsets from the
 * node's position at start. Its update evaluates the curve from offset 0 and adds the start
 * position. LMBezierTo keeps absolute points in toConfig_. At each start it rewrites the inherited
 * config_ as offsets from the node's current position, then reuses LMBezierBy's update.
 */
#include "actions/LMBezierActions.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

#include <cmath>

namespace {

// One coordinate of the cubic from a through control points b and c to d.
float bezierAt(float a, float b, float c, float d, float t)
{
    // Bernstein form: t = 0 gives a and t = 1 gives d, so the move begins at offset 0 and ends
    // exactly at the end point.
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

Point minus(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

} // namespace

LMRef<LMBezierBy> LMBezierBy::actionWithDuration(lmTime duration, const lmBezierConfig& bezier)
{
    return lmInit(new LMBezierBy, [&](LMBezierBy& b) { return b.initWithDuration(duration, bezier); });
}

bool LMBezierBy::initWithDuration(lmTime duration, const lmBezierConfig& bezier)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    config_ = bezier;
    return true;
}

LMRef<LMAction> LMBezierBy::copy() const
{
    return actionWithDuration(duration_, config_);
}

LMRef<LMFiniteTimeAction> LMBezierBy::reverse() const
{
    lmBezierConfig reversed;
    // The points are re-expressed relative to the end. Example: end (100,0), controls (20,50) and
    // (80,50) give end (-100,0), controls (-20,50) and (-80,50). That traces the same path
    // backwards.
    reversed.endPosition = {-config_.endPosition.x, -config_.endPosition.y};
    reversed.controlPoint_1 = minus(config_.controlPoint_2, config_.endPosition);
    reversed.controlPoint_2 = minus(config_.controlPoint_1, config_.endPosition);
    return actionWithDuration(duration_, reversed);
}

void LMBezierBy::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    startPosition_ = lmActionNode(target)->position();
}

void LMBezierBy::update(lmTime time)
{
    const lmBezierConfig& c = config_;
    float x = bezierAt(0, static_cast<float>(c.controlPoint_1.x), static_cast<float>(c.controlPoint_2.x),
                       static_cast<float>(c.endPosition.x), time);
    float y = bezierAt(0, static_cast<float>(c.controlPoint_1.y), static_cast<float>(c.controlPoint_2.y),
                       static_cast<float>(c.endPosition.y), time);
    lmActionNode(target_)->setPosition({startPosition_.x + x, startPosition_.y + y});
}

LMRef<LMBezierTo> LMBezierTo::actionWithDuration(lmTime duration, const lmBezierConfig& bezier)
{
    return lmInit(new LMBezierTo, [&](LMBezierTo& b) { return b.initWithDuration(duration, bezier); });
}

bool LMBezierTo::initWithDuration(lmTime duration, const lmBezierConfig& bezier)
{
    if (!LMBezierBy::initWithDuration(duration, bezier))
        return false;
    // Keeps the absolute points, because config_ is overwritten at every start. copy() builds from
    // these points.
    toConfig_ = bezier;
    return true;
}

LMRef<LMAction> LMBezierTo::copy() const
{
    return actionWithDuration(duration_, toConfig_);
}

LMRef<LMFiniteTimeAction> LMBezierTo::reverse() const
{
    // Absolute points have no reverse here, so this fails the base assertion.
    return LMActionInterval::reverse();
}

void LMBezierTo::startWithTarget(LMObject* target)
{
    LMBezierBy::startWithTarget(target);
    // Example: starting at (10,10), the absolute end (110,10) becomes the offset (100,0).
    config_.endPosition = minus(toConfig_.endPosition, startPosition_);
    config_.controlPoint_1 = minus(toConfig_.controlPoint_1, startPosition_);
    config_.controlPoint_2 = minus(toConfig_.controlPoint_2, startPosition_);
}
