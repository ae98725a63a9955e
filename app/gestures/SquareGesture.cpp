/*
 * Decides whether a finished stroke is a square and, if so, keeps its size. isCompleteSquare
 * records the stroke's ends and times, then rejects in turn on an open shape, a slow stroke or too
 * few points. It then finds four extreme corners with findCorners, rejects crooked sides with
 * isStraight, and finally rejects unequal opposite sides. All four limits come from configure or
 * the setters.
 */
#include "gestures/SquareGesture.h"

#include <cmath>

namespace {

// One point per corner at the least.
constexpr size_t kMinimumPoints = 4;

} // namespace

void SquareGesture::configure(float closure, float time, float straightness, float squareness)
{
    squareClosureTolerance_ = closure;
    timeTolerance_ = time;
    straightnessTolerance_ = straightness;
    squarenessTolerance_ = squareness;
}

bool SquareGesture::isCompleteSquare(const std::vector<Point>& points, Point first, Point last, double firstTime,
                                     double lastTime)
{
    // Stored before any check, so the touch getters describe the last attempt even when it is
    // rejected, and findCorners can seed from firstTouch_.
    firstTouch_ = first;
    lastTouch_ = last;
    firstTouchTime_ = firstTime;
    lastTouchTime_ = lastTime;
    if (gestureDistance(first, last) > squareClosureTolerance_)
        return false;
    if (lastTime - firstTime > timeTolerance_)
        return false;
    if (points.size() < kMinimumPoints)
        return false;
    // The corner-based checks run only after the cheap closure, time and count checks pass.
    const Corners corners = findCorners(points);
    if (!isStraight(corners))
        return false;
    const double top = gestureDistance(corners.a, corners.b);
    const double left = gestureDistance(corners.a, corners.c);
    const double bottom = gestureDistance(corners.c, corners.d);
    const double right = gestureDistance(corners.b, corners.d);
    // Only opposite sides are compared, so a rectangle passes too: with the default 80, a top of
    // 120 and a bottom of 60 differ by 60 and are accepted.
    if (std::fabs(top - bottom) > squarenessTolerance_ || std::fabs(left - right) > squarenessTolerance_)
        return false;
    gestureSquare_ = {{top / 2, left / 2}, top, left};
    return true;
}

SquareGesture::Corners SquareGesture::findCorners(const std::vector<Point>& points) const
{
    // Every corner starts at the first touch and moves only to a point strictly further out on
    // both axes, so a corner no point beats stays at the first touch.
    Corners corners{firstTouch_, firstTouch_, firstTouch_, firstTouch_};
    for (const Point& p : points) {
        if (p.x < corners.a.x && p.y > corners.a.y)
            corners.a = p;
        if (p.x > corners.b.x && p.y > corners.b.y)
            corners.b = p;
        if (p.x < corners.c.x && p.y < corners.c.y)
            corners.c = p;
        if (p.x > corners.d.x && p.y < corners.d.y)
            corners.d = p;
    }
    return corners;
}

bool SquareGesture::isStraight(const Corners& k) const
{
    const float limit = straightnessTolerance_;
    // A and C form the left side and B and D the right, so each pair must share x within the
    // limit; A(0,100) and C(30,0) differ by 30, which passes the default 80.
    if (std::fabs(k.a.x - k.c.x) > limit || std::fabs(k.b.x - k.d.x) > limit)
        return false;
    if (std::fabs(k.a.y - k.b.y) > limit || std::fabs(k.c.y - k.d.y) > limit)
        return false;
    // Rules out corners that coincide or are swapped, such as all four left at the first touch,
    // which the alignment checks alone would accept.
    return k.b.y > k.d.y && k.a.y > k.c.y && k.c.x < k.d.x && k.a.x < k.b.x;
}
