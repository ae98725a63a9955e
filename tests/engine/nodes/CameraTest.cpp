/*
 * Checks LMCamera's default look, its restore, and how the content scale affects the getters and
 * the description. Each helper reads one vector through the camera's three out-parameter getter
 * into a three-float array. The fixture puts the global content scale back to 1 after every test,
 * so the factor of 2 set below cannot leak into later tests.
 */
#include "files/lmContentScale.h"
#include "nodes/LMCamera.h"

#include <gtest/gtest.h>
#include <array>
#include <cfloat>

namespace {

using Vector = std::array<float, 3>;

Vector eyeOf(const LMCamera& camera)
{
    Vector v;
    camera.eyeX(&v[0], &v[1], &v[2]);
    return v;
}

Vector centerOf(const LMCamera& camera)
{
    Vector v;
    camera.centerX(&v[0], &v[1], &v[2]);
    return v;
}

Vector upOf(const LMCamera& camera)
{
    Vector v;
    camera.upX(&v[0], &v[1], &v[2]);
    return v;
}

class Camera : public ::testing::Test {
protected:
    void TearDown() override { lmContentScaleFactor = 1; }
};

TEST_F(Camera, StartsAndRestoresToTheDefaultLook)
{
    // By default the eye sits FLT_EPSILON along z from the centre, not at zero, so eye and centre
    // never coincide.
    EXPECT_EQ(LMCamera::getZEye(), FLT_EPSILON);
    LMRef<LMCamera> camera = LMCamera::camera();
    EXPECT_FALSE(camera->dirty());
    EXPECT_EQ(eyeOf(*camera), (Vector{0, 0, FLT_EPSILON}));
    EXPECT_EQ(centerOf(*camera), (Vector{0, 0, 0}));
    EXPECT_EQ(upOf(*camera), (Vector{0, 1, 0}));

    camera->setEyeX(1, 2, 3);
    camera->setCenterX(4, 5, 6);
    camera->setUpX(1, 0, 0);
    EXPECT_TRUE(camera->dirty());
    // restore brings back all three default vectors and also clears the dirty flag set by the
    // setters.
    camera->restore();
    EXPECT_FALSE(camera->dirty());
    EXPECT_EQ(eyeOf(*camera), (Vector{0, 0, FLT_EPSILON}));
    EXPECT_EQ(centerOf(*camera), (Vector{0, 0, 0}));
    EXPECT_EQ(upOf(*camera), (Vector{0, 1, 0}));
}

TEST_F(Camera, EyeAndCentreAreKeptInPixelsAndUpAsGiven)
{
    lmContentScaleFactor = 2;
    LMRef<LMCamera> camera = LMCamera::camera();
    camera->setEyeX(1, 2, 3);
    camera->setCenterX(4, 5, 6);
    // Up is a direction: (0,2,0) is kept as given, neither scaled nor normalised.
    camera->setUpX(0, 2, 0);
    // At factor 2 the getters return what was set; the description's centre is the same vector
    // doubled, (4,5,6) × 2 = (8,10,12).
    EXPECT_EQ(eyeOf(*camera), (Vector{1, 2, 3}));
    EXPECT_EQ(centerOf(*camera), (Vector{4, 5, 6}));
    EXPECT_EQ(upOf(*camera), (Vector{0, 2, 0}));
    // The description shows the stored centre, in pixels.
    EXPECT_NE(camera->description().find(" | center = (8.00,10.00,12.00)>"), std::string::npos)
        << camera->description();

    // setDirty lets a caller clear the flag without restoring the look.
    camera->setDirty(false);
    EXPECT_FALSE(camera->dirty());
}

} // namespace
