#pragma once
// A 2D affine transform in double precision, shared by the bitmap contexts (their current
// transform) and the engine's nodes: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).

#include "Geometry.h"

#include <algorithm>
#include <cmath>

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

inline constexpr AffineTransform AffineTransformIdentity{};

inline AffineTransform AffineTransformMake(double a, double b, double c, double d, double tx, double ty)
{
    return {a, b, c, d, tx, ty};
}
inline AffineTransform AffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
inline AffineTransform AffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
inline AffineTransform AffineTransformMakeRotation(double angle)
{
    const double cosine = std::cos(angle), sine = std::sin(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}

// `first` applied first, then `second`.
inline AffineTransform AffineTransformConcat(const AffineTransform& first, const AffineTransform& second)
{
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.tx * second.a + first.ty * second.c + second.tx,
            first.tx * second.b + first.ty * second.d + second.ty};
}

// The three below prepend the operation: it acts on points before `t` does, so a chain of calls
// reads from the outermost step (applied last) to the innermost one.
inline AffineTransform AffineTransformTranslate(const AffineTransform& t, double tx, double ty)
{
    return AffineTransformConcat(AffineTransformMakeTranslation(tx, ty), t);
}
inline AffineTransform AffineTransformScale(const AffineTransform& t, double sx, double sy)
{
    return AffineTransformConcat(AffineTransformMakeScale(sx, sy), t);
}
inline AffineTransform AffineTransformRotate(const AffineTransform& t, double angle)
{
    return AffineTransformConcat(AffineTransformMakeRotation(angle), t);
}

inline Point PointApplyAffineTransform(const Point& p, const AffineTransform& t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A singular transform has no inverse: it is answered unchanged rather than filled with
// infinities.
inline AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0)
        return t;
    return {t.d / determinant, -t.b / determinant, -t.c / determinant, t.a / determinant,
            (t.c * t.ty - t.d * t.tx) / determinant, (t.b * t.tx - t.a * t.ty) / determinant};
}

// The axis-aligned box around the four transformed corners.
inline Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t)
{
    const double left = RectGetMinX(r), right = RectGetMaxX(r);
    const double bottom = RectGetMinY(r), top = RectGetMaxY(r);
    const Point corners[4] = {
        PointApplyAffineTransform({left, bottom}, t),
        PointApplyAffineTransform({right, bottom}, t),
        PointApplyAffineTransform({left, top}, t),
        PointApplyAffineTransform({right, top}, t),
    };
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}
