/*
 * Recognises an X drawn as two diagonal strokes judged one after the other. Each isX call stores
 * the current ends and lets createLine move a three-step count: an opposite-signed diagonal
 * becomes line1_, and an alike-signed one at the very next call becomes line2_. Only when both
 * lines exist does isX compare their half-lengths and midpoints against centerTolerance_.
 */
#include "gestures/XGesture.h"

#include <cmath>

namespace {

Point midpoint(const GestureLine& line)
{
    return {(line.point1.x + line.point2.x) / 2, (line.point1.y + line.point2.y) / 2};
}

double length(const GestureLine& line)
{
    return gestureDistance(line.point1, line.point2);
}

bool beyond(double difference, float tolerance)
{
    // The difference is truncated toward zero first, so with the default 8 a difference of 8.9
    // becomes 8 and still passes.
    return std::fabs(std::trunc(difference)) > tolerance;
}

} // namespace

void XGesture::configure(float centerTolerance, float time)
{
    centerTolerance_ = centerTolerance;
    timeTolerance_ = time;
}

bool XGesture::isX(Point first, Point last)
{
    firstTouch_ = first;
    lastTouch_ = last;
    createLine();
    if (count_ != 3)
        return false;
    // Half-lengths are compared: lines of 100 and 110 give 50 and 55, a difference of 5, within
    // the default 8.
    if (beyond(length(line1_) / 2 - length(line2_) / 2, centerTolerance_))
        return false;
    const Point m1 = midpoint(line1_);
    const Point m2 = midpoint(line2_);
    if (beyond(m1.x - m2.x, centerTolerance_) || beyond(m1.y - m2.y, centerTolerance_))
        return false;
    // The X's centre is the average of the two midpoints.
    gestureX_ = {line1_, line2_, {(m1.x + m2.x) / 2, (m1.y + m2.y) / 2}};
    return true;
}

void XGesture::createLine()
{
    const double dx = lastTouch_.x - firstTouch_.x;
    const double dy = lastTouch_.y - firstTouch_.y;
    // With the first line held, only an alike diagonal completes the X; anything else, including a
    // zero dx or dy, starts over at 1 without being taken as a new first line.
    if (count_ == 2) {
        const bool alike = (dx < 0 && dy < 0) || (dx > 0 && dy > 0);
        if (alike)
            line2_ = {firstTouch_, lastTouch_};
        count_ = alike ? 3 : 1;
        return;
    }
    // Reached at counts 1 and 3, so after a finished X the next call looks for a fresh first line.
    const bool opposite = (dx < 0 && dy > 0) || (dx > 0 && dy < 0);
    if (opposite)
        line1_ = {lastTouch_, firstTouch_};
    count_ = opposite ? 2 : 1;
}
