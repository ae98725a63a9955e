#include "director/lmGLMatrix.h"

#include "GLTestFixture.h"

#include <array>
#include <cmath>

namespace {

using Vec4 = std::array<float, 4>;

class lmGLMatrixTest : public GLTestFixture {
protected:
    // The current model-view matrix applied to a point.
    static Vec4 transformed(Vec4 p)
    {
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        Vec4 r{};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                r[row] += m[col * 4 + row] * p[col];
        return r;
    }
    static void expectNear(Vec4 actual, Vec4 expected)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
    }
};

// The eye lands on the origin, the centre straight ahead on -z, and up on +y, whatever the
// direction of view: a transposed matrix would fail the oblique cases.
TEST_F(lmGLMatrixTest, LookAtPutsTheEyeAtTheOriginFacingMinusZ)
{
    struct Case {
        Vec4 eye, center, up;
    };
    const Case cases[] = {
        {{0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {{3, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {{1, 2, 3, 1}, {4, -2, 0, 1}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        lmLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0], c.up[1], c.up[2]);
        const float distance = std::sqrt(std::pow(c.eye[0] - c.center[0], 2.f) + std::pow(c.eye[1] - c.center[1], 2.f) +
                                         std::pow(c.eye[2] - c.center[2], 2.f));
        expectNear(transformed(c.eye), {0, 0, 0, 1});
        expectNear(transformed(c.center), {0, 0, -distance, 1});
        const Vec4 up = transformed(c.up);
        EXPECT_NEAR(up[0], 0, 1e-4f);
        EXPECT_GT(up[1], 0);
    }
}

TEST_F(lmGLMatrixTest, PerspectiveMultipliesByTheFrustum)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2, 2, 2);
    lmPerspective(90, 2, 1, 11);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // ymax = 1 x tan(45 degrees) = 1; xmax = 2. The scale leaves the w row alone.
    EXPECT_NEAR(m[0], 2 * 0.5f, 1e-5f);
    EXPECT_NEAR(m[5], 2 * 1.0f, 1e-5f);
    EXPECT_NEAR(m[10], 2 * -12.f / 10, 1e-5f);
    EXPECT_NEAR(m[11], -1.f, 1e-5f);
    EXPECT_NEAR(m[14], 2 * -22.f / 10, 1e-5f);
}

} // namespace
