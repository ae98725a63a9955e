/*
 * Judges whether a stroke closes into a circle: isCompleteCircle stores the stroke's ends and
 * times, then rejects the stroke on the gap between its ends, its point count or its age.
 * Otherwise createCircle fits a centre and radius, and followsCircle checks every point against
 * them. The fit stays in completeCircle_ for getCircle, and the ends and times are kept even when
 * the stroke is rejected.
 */
#include "gestures/CircleGesture.h"

#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kMinimumPoints = 5;

float singleDistance(Point p, Point q)
{
    const float dx = static_cast<float>(q.x - p.x);
    const float dy = static_cast<float>(q.y - p.y);
    return std::sqrt(dx * dx + dy * dy);
}

Point minus(Point p, Point q)
{
    return {p.x - q.x, p.y - q.y};
}

} // namespace

void CircleGesture::configure(float closureDistance, float time, float radiusVariance, float overlap)
{
    circleClosureDistanceVariance_ = closureDistance;
    maximumCircleTime_ = time;
    radiusVariancePercent_ = radiusVariance;
    overlapTolerance_ = overlap;
}

bool CircleGesture::isCompleteCircle(const std::vector<Point>& points, Point first, Point last, double firstTime,
                                     double lastTime)
{
    // The first call ever judges a count of 0 and so always fails the minimum below; later calls
    // use the stroke's current size.
    const size_t count = judgedBefore_ ? points.size() : 0;
    judgedBefore_ = true;
    firstTouch_ = first;
    lastTouch_ = last;
    firstTouchTime_ = firstTime;
    lastTouchTime_ = lastTime;
    if (gestureDistance(first, last) > circleClosureDistanceVariance_)
        return false;
    // The age runs to the run loop's current time, not to lastTime.
    if (count < kMinimumPoints || RunLoop::main()->now() - firstTime > maximumCircleTime_)
        return false;
    createCircle(points);
    return followsCircle(points, count);
}

void CircleGesture::createCircle(const std::vector<Point>& points)
{
    double minX = firstTouch_.x, maxX = firstTouch_.x, minY = firstTouch_.y, maxY = firstTouch_.y;
    for (const Point& point : points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    const Point center{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
    // Example: a box from (0,0) to (10,10) with first touch (0,0) gives centre (5,5) and radius
    // about 7.07; the box starts at the first touch, so it is included even when it is not in
    // points.
    completeCircle_ = {center, singleDistance(center, firstTouch_)};
}

bool CircleGesture::followsCircle(const std::vector<Point>& points, size_t count) const
{
    const Point center = completeCircle_.center;
    const Point reference = minus(firstTouch_, center);
    // A stroke that starts at its own centre has no angle to measure from.
    if (!gestureAngle(reference, reference))
        return false;
    const double radius = completeCircle_.radius;
    // Example: radius 10 and factor 0.2 give a band of 8 to 12.
    const double low = radius - radius * radiusVariancePercent_;
    const double high = radius + radius * radiusVariancePercent_;
    double previous = 0;
    bool decreased = false;
    for (size_t k = 0; k < points.size(); ++k) {
        const double distance = singleDistance(center, points[k]);
        if (distance < low || distance > high)
            return false;
        // A point on the centre has no direction: it neither turns the angle nor breaks it.
        const std::optional<double> angle = gestureAngle(reference, minus(points[k], center));
        if (!angle)
            continue;
        // Angles run 0..180 from the first point, so one loop rises and then falls; a rise after a
        // fall fails only before index count − overlapTolerance_. The bound is worked in double so
        // it can go negative: count 20 and overlap 30 give −10, and then no rise fails.
        if (*angle > previous && decreased && static_cast<double>(k) < static_cast<double>(count) - overlapTolerance_)
            return false;
        decreased = decreased || *angle < previous;
        previous = *angle;
    }
    return true;
}
