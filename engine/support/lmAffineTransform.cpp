#include "lmAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

AffineTransform AffineTransformMake(double a, double b, double c, double d, double tx, double ty)
{
    return {a, b, c, d, tx, ty};
}

AffineTransform AffineTransformMakeTranslation(double tx, double ty)
{
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransformMakeRotation(double angle)
{
    double sine = std::sin(angle);
    double cosine = std::cos(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransformMakeScale(double sx, double sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, double tx, double ty)
{
    return AffineTransformConcat(AffineTransformMakeTranslation(tx, ty), t);
}

AffineTransform AffineTransformRotate(const AffineTransform& t, double angle)
{
    return AffineTransformConcat(AffineTransformMakeRotation(angle), t);
}

AffineTransform AffineTransformScale(const AffineTransform& t, double sx, double sy)
{
    return AffineTransformConcat(AffineTransformMakeScale(sx, sy), t);
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0)
        return t;
    return {t.d / determinant,
            -t.b / determinant,
            -t.c / determinant,
            t.a / determinant,
            (t.c * t.ty - t.d * t.tx) / determinant,
            (t.b * t.tx - t.a * t.ty) / determinant};
}

Point PointApplyAffineTransform(Point p, const AffineTransform& t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t)
{
    double left = RectGetMinX(r), right = RectGetMaxX(r);
    double bottom = RectGetMinY(r), top = RectGetMaxY(r);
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

void lmAffineToGL(const AffineTransform& t, GLfloat m[16])
{
    const GLfloat values[16] = {
        GLfloat(t.a), GLfloat(t.b), 0, 0,
        GLfloat(t.c), GLfloat(t.d), 0, 0,
        0, 0, 1, 0,
        GLfloat(t.tx), GLfloat(t.ty), 0, 1,
    };
    std::copy(std::begin(values), std::end(values), m);
}
