#pragma once
// Point functions of the engine. Several compute through single-precision floats on purpose:
// callers compare and accumulate the results, so the precision is part of the behaviour.

#include "Geometry.h"

// Degrees to radians through this single-precision factor, as every rotation and skew turns them.
inline constexpr float kLMDegreesToRadians = 0.017453292f;
constexpr float lmDegreesToRadians(float degrees)
{
    return degrees * kLMDegreesToRadians;
}

double lmPointLength(Point v);
double lmPointDistance(Point a, Point b);
// Divides by zero for (0, 0): callers avoid it.
Point lmPointNormalize(Point v);
double lmPointToAngle(Point v);
Point lmPointLerp(Point a, Point b, float alpha);
// Limited to the closed range between the bounds, which may come in either order; NaN gives the
// larger bound.
float lmClampf(float value, float bound1, float bound2);
Point lmPointCompMult(Point a, Point b);
// Rotates v counter-clockwise about the pivot.
Point lmPointRotateByAngle(Point v, Point pivot, float angle);
// Line A-B against line C-D. S is the parameter along A-B, T along C-D; the intersection is
// A + S * (B - A). Parallel lines answer true only when collinear (S and T then unscaled).
bool lmPointLineIntersect(Point A, Point B, Point C, Point D, float* S, float* T);
