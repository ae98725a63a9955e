/*
 * Implements the engine's point helpers over double-precision Points, narrowing chosen steps to
 * float; each function stands alone and keeps no state.
 */
#include "lmPointMath.h"

#include <cmath>
#include <utility>

double lmPointLength(Point v)
{
    // The sum is squared in double but rounded to float before the root, so the result carries
    // float precision.
    return std::sqrt(static_cast<float>(v.x * v.x + v.y * v.y));
}

double lmPointDistance(Point a, Point b)
{
    return lmPointLength({a.x - b.x, a.y - b.y});
}

Point lmPointNormalize(Point v)
{
    // Multiplies by one reciprocal rather than dividing each component.
    double factor = 1.0 / lmPointLength(v);
    return {v.x * factor, v.y * factor};
}

double lmPointToAngle(Point v)
{
    // Radians from the positive x axis, in the range -π to π.
    return std::atan2(static_cast<float>(v.y), static_cast<float>(v.x));
}

Point lmPointLerp(Point a, Point b, float alpha)
{
    // Alpha 0 gives a and 1 gives b; values outside 0 to 1 extrapolate.
    double inverse = 1.f - alpha;
    return {a.x * inverse + b.x * alpha, a.y * inverse + b.y * alpha};
}

float lmClampf(float value, float bound1, float bound2)
{
    // Example: (5, 10, 0) swaps to bounds 0 and 10; upper is 5 and 0 > 5 fails, giving 5.
    if (bound1 > bound2)
        std::swap(bound1, bound2);
    float upper = bound2 > value ? value : bound2;
    return bound1 > value ? bound1 : upper;
}

Point lmPointCompMult(Point a, Point b)
{
    return {a.x * b.x, a.y * b.y};
}

Point lmPointRotateByAngle(Point v, Point pivot, float angle)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    double dx = v.x - pivot.x;
    double dy = v.y - pivot.y;
    float fdx = static_cast<float>(dx);
    // Example: (1, 0) about the origin by π/2 gives about (0, 1).
    return {pivot.x + (static_cast<double>(c * fdx) - dy * s), pivot.y + (dy * c + static_cast<double>(s * fdx))};
}

bool lmPointLineIntersect(Point A, Point B, Point C, Point D, float* S, float* T)
{
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y))
        return false;
    float BAx = static_cast<float>(B.x - A.x);
    float BAy = static_cast<float>(B.y - A.y);
    float DCx = static_cast<float>(D.x - C.x);
    float DCy = static_cast<float>(D.y - C.y);
    float ACx = static_cast<float>(A.x - C.x);
    float ACy = static_cast<float>(A.y - C.y);

    // Example: A(0,0), B(2,0), C(1,-1), D(1,1) give denom 4, S and T 2, scaled to 0.5 each: the
    // point (1, 0) on both lines.
    float denom = BAx * DCy - BAy * DCx;
    *S = ACy * DCx - ACx * DCy;
    *T = BAx * ACy - BAy * ACx;
    if (denom == 0)
        return *S == 0 || *T == 0;
    *S = *S / denom;
    *T = *T / denom;
    return true;
}
