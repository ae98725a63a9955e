/*
 * Tests LMOrbitCamera, which moves a node's camera eye on a sphere around the camera's centre. It
 * takes a start and a delta for each of radius, zenith and azimuth, with the angles in degrees.
 * Radius 1 puts the eye at the camera's eye distance kEye, so every position is compared relative
 * to that tiny distance. The tests trace the eye at the start and end of orbits and check that the
 * reverse is an LMReverseTime. They also read spherical coordinates back from the eye, including
 * eyes on or very near the centre, and copy an orbit.
 */
#include "ActionTestSupport.h"

#include "actions/LMActionCamera.h"
#include "actions/LMReverseTime.h"
#include "nodes/LMCamera.h"

#include <cmath>
#include <numbers>

namespace {

using CameraActionTest = ActionTest;

// This is the default eye distance, and the t = 0 check shows an orbit of radius 1 places the eye
// this far from the centre.
const float kEye = LMCamera::getZEye();

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

Vector3 eyeOf(LMNode& node)
{
    Vector3 eye;
    // eyeX fills all three coordinates through the pointers.
    node.camera()->eyeX(&eye.x, &eye.y, &eye.z);
    return eye;
}

void expectEye(LMNode& node, Vector3 expected, const char* where)
{
    Vector3 eye = eyeOf(node);
    // Distances are multiples of the tiny eye distance: compare relative to it.
    EXPECT_NEAR(eye.x, expected.x, kEye * 1e-5f) << where;
    EXPECT_NEAR(eye.y, expected.y, kEye * 1e-5f) << where;
    EXPECT_NEAR(eye.z, expected.z, kEye * 1e-5f) << where;
}

TEST_F(CameraActionTest, AnOrbitMovesOnlyTheEyeFromTheFrontToTheSide)
{
    // The centre is moved off the origin to show the orbit is around it. Zenith 0 puts the eye
    // straight in front along +z, and zenith 90 at azimuth 0 puts it on +x.
    node->camera()->setCenterX(10, 20, 0);
    LMRef<LMOrbitCamera> orbit = LMOrbitCamera::actionWithDuration(1, 1, 0, 0, 90, 0, 0);
    orbit->startWithTarget(node.get());
    orbit->update(0);
    expectEye(*node, {10, 20, kEye}, "t = 0");
    orbit->update(1);
    expectEye(*node, {10 + kEye, 20, 0}, "t = 1");

    // Only the eye moves: the centre stays at (10, 20), up stays +y, and the camera is marked
    // dirty.
    float cx, cy, cz, ux, uy, uz;
    node->camera()->centerX(&cx, &cy, &cz);
    node->camera()->upX(&ux, &uy, &uz);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);
    EXPECT_EQ(uy, 1);
    EXPECT_TRUE(node->camera()->dirty());
}

TEST_F(CameraActionTest, AnOrbitFromTheFarSideEndsInFrontAndItsReverseRunsBack)
{
    // Zenith 270 at azimuth 0 puts the eye on −x, and adding 90 gives 360, which is the front
    // again.
    LMRef<LMOrbitCamera> orbit = LMOrbitCamera::actionWithDuration(1, 1, 0, 270, 90, 0, 0);
    orbit->startWithTarget(node.get());
    orbit->update(0);
    expectEye(*node, {-kEye, 0, 0}, "zenith 270");
    orbit->update(1);
    expectEye(*node, {0, 0, kEye}, "zenith 360");

    LMRef<LMFiniteTimeAction> back = orbit->reverse();
    // The reverse runs the orbit's path from its end, as its updates at 0 and 1 show.
    ASSERT_EQ(classOf(back.get()), typeid(LMReverseTime));
    back->startWithTarget(node.get());
    back->update(0);
    expectEye(*node, {0, 0, kEye}, "reverse at t = 0");
    back->update(1);
    expectEye(*node, {-kEye, 0, 0}, "reverse at t = 1");
}

TEST_F(CameraActionTest, SphericalCoordinatesReadTheEyeBack)
{
    struct Case {
        float radius, zenith, azimuth;
    };
    for (Case c : {Case{2, 60, 120}, Case{3, 30, 45}, Case{1, 90, 90}}) {
        LMRef<LMOrbitCamera> orbit = LMOrbitCamera::actionWithDuration(1, c.radius, 0, c.zenith, 0, c.azimuth, 0);
        orbit->startWithTarget(node.get());
        // With no deltas the eye stays at the start angles, so reading it back gives them again,
        // converted to radians.
        orbit->update(0.5f);
        float radius = 0, zenith = 0, azimuth = 0;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        EXPECT_NEAR(radius, c.radius, 1e-5);
        EXPECT_NEAR(zenith, c.zenith * std::numbers::pi / 180, 1e-3);
        EXPECT_NEAR(azimuth, c.azimuth * std::numbers::pi / 180, 1e-3);
    }

    // An eye on the centre: the zero lengths become the epsilon.
    node->camera()->setEyeX(0, 0, 0);
    LMRef<LMOrbitCamera> orbit = LMOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0);
    orbit->startWithTarget(node.get());
    float radius = 0, zenith = 0, azimuth = 0;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1);
    EXPECT_FLOAT_EQ(zenith, std::acos(0.0f));
    EXPECT_EQ(azimuth, 0);

    // So tiny an offset that its square is subnormal: the rounded length comes out shorter
    // than the offset itself, and the angles must still be the limits, not NaN.
    node->camera()->setEyeX(0, 1e-22f, 0);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(zenith, std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(azimuth, std::numbers::pi_v<float> / 2);
    node->camera()->setEyeX(0, 0, 1e-22f);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    // With only a z offset, however tiny, the zenith is 0.
    EXPECT_EQ(zenith, 0);
}

TEST_F(CameraActionTest, ACopyOrbitsTheSameWay)
{
    // Every start and every delta is non-zero, so a copy that dropped any of them would put the
    // eye elsewhere at t 0.5.
    LMRef<LMOrbitCamera> orbit = LMOrbitCamera::actionWithDuration(2, 1, 2, 10, 50, 20, 30);
    LMRef<LMOrbitCamera> copy = lmCopy(orbit.get());
    EXPECT_FLOAT_EQ(copy->duration(), 2);
    orbit->startWithTarget(node.get());
    orbit->update(0.5f);
    Vector3 expected = eyeOf(*node);
    // A fresh node gets its own camera, so the copy's eye is compared without the original's
    // moves.
    LMRef<LMNode> other = LMNode::node();
    copy->startWithTarget(other.get());
    copy->update(0.5f);
    expectEye(*other, expected, "copy");
}

} // namespace
