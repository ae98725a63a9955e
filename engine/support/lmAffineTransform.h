#pragma once
// The platform's affine transform in the 4x4 form GL multiplies with.

#include "AffineTransform.h"
#include "gl/GLES.h"

// Column order: a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1 (for glMultMatrixf).
void lmAffineToGL(const AffineTransform& t, GLfloat m[16]);
