/*
 * Plane distance and the angle between two vectors in degrees, both built on std::hypot.
 */
#include "gestures/GestureShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double gestureDistance(Point p, Point q)
{
    return std::hypot(q.x - p.x, q.y - p.y);
}

std::optional<double> gestureAngle(Point u, Point v)
{
    const double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
    // Written as !(lengths > 0) so that a NaN product, and not only zero, also gives no angle.
    if (!(lengths > 0))
        return std::nullopt;
    const double cosine = std::clamp((u.x * v.x + u.y * v.y) / lengths, -1.0, 1.0);
    return std::acos(cosine) * 180 / std::numbers::pi;
}
