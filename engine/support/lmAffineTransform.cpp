/*
 * Writes a 2D affine transform into GL's column-major 4x4 array, leaving z and w unchanged.
 */
#include "lmAffineTransform.h"

#include <algorithm>
#include <iterator>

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
