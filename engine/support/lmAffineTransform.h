#pragma once
// The platform's 2D affine transform in double precision, and its GL 4x4 form.
//
// A point (x, y) maps to (a x + c y + tx, b x + d y + ty). Translate, rotate and scale compose
// the new step so that it acts on points *before* the transform already there, the way the
// node builds its node-to-parent transform step by step.

#include "Geometry.h"

#include <GLES/gl.h>

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

inline constexpr AffineTransform AffineTransformIdentity{};

AffineTransform AffineTransformMake(double a, double b, double c, double d, double tx, double ty);
AffineTransform AffineTransformMakeTranslation(double tx, double ty);
// Counter-clockwise for positive angles (radians) in a y-up space.
AffineTransform AffineTransformMakeRotation(double angle);
AffineTransform AffineTransformMakeScale(double sx, double sy);

AffineTransform AffineTransformTranslate(const AffineTransform& t, double tx, double ty);
AffineTransform AffineTransformRotate(const AffineTransform& t, double angle);
AffineTransform AffineTransformScale(const AffineTransform& t, double sx, double sy);
// t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// A singular transform (determinant 0) has no inverse: it is answered unchanged.
AffineTransform AffineTransformInvert(const AffineTransform& t);

Point PointApplyAffineTransform(Point p, const AffineTransform& t);
// The axis-aligned box around the four transformed corners.
Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t);

// Column order: a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1 (for glMultMatrixf).
void lmAffineToGL(const AffineTransform& t, GLfloat m[16]);
