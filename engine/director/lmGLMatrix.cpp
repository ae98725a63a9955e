/*
 * Builds the perspective and look-at transforms with small single-precision vector helpers and
 * multiplies each onto whatever GL matrix is current, so the caller picks the matrix mode and any
 * starting identity beforehand.
 */
#include "director/lmGLMatrix.h"

#include "gl/GLES.h"

#include <cmath>
#include <numbers>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Left as it is when its length is 0.
Vec3 normalized(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

void lmPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the vertical field of view in radians is fovy * pi / 360; fovy 60 gives tan(30°) ≈
    // 0.577, so ymax ≈ 0.577 * zNear.
    const float ymax = zNear * std::tan(fovy * std::numbers::pi_v<float> / 360.f);
    const float xmax = ymax * aspect;
    glFrustumf(-xmax, xmax, -ymax, ymax, zNear, zFar);
}

void lmLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
              float upY, float upZ)
{
    // f points from the centre back to the eye, so the rotation turns the view direction onto -z.
    const Vec3 f = normalized({eyeX - centerX, eyeY - centerY, eyeZ - centerZ});
    const Vec3 s = normalized(cross({upX, upY, upZ}, f));
    const Vec3 u = normalized(cross(f, s));
    // The rows are s, u and f; GL takes the matrix column by column.
    const GLfloat m[16] = {
        s.x, u.x, f.x, 0,
        s.y, u.y, f.y, 0,
        s.z, u.z, f.z, 0,
        0,   0,   0,   1,
    };
    glMultMatrixf(m);
    // GL post-multiplies, so this translation acts on points before the rotation, moving the eye
    // to the origin first.
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}
