/*
 * Records a node's camera when the action starts, then drives its eye along a sphere around the
 * recorded centre. startWithTarget must come before update, because update adds its offsets to the
 * centre read there. reverse wraps a copy of this action in LMReverseTime. sphericalRadius works
 * backwards from the camera's current eye and centre to the radius and angles that update would
 * take to put it there.
 */
#include "actions/LMActionCamera.h"

#include "actions/LMReverseTime.h"
#include "actions/lmActionTarget.h"
#include "nodes/LMCamera.h"
#include "nodes/LMNode.h"
#include "support/lmPointMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

LMCamera* cameraOf(LMObject* target)
{
    return lmActionNode(target)->camera();
}

// Rounding can put a ratio of lengths a hair beyond +-1, where acos and asin answer NaN.
float clampUnit(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

} // namespace

void LMActionCamera::startWithTarget(LMObject* target)
{
    // The base start comes first so the target is set; then centre, eye and up are read once and
    // held for the whole run.
    LMActionInterval::startWithTarget(target);
    LMCamera* camera = cameraOf(target);
    camera->centerX(&centerXOrig_, &centerYOrig_, &centerZOrig_);
    camera->eyeX(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
    camera->upX(&upXOrig_, &upYOrig_, &upZOrig_);
}

LMRef<LMFiniteTimeAction> LMActionCamera::reverse() const
{
    // Reverses a copy, so the reversed action does not share running state with this one.
    return LMReverseTime::actionWithAction(lmCopy(this).get());
}

LMRef<LMOrbitCamera> LMOrbitCamera::actionWithDuration(lmTime duration, float radius, float deltaRadius, float angleZ,
                                                       float deltaAngleZ, float angleX, float deltaAngleX)
{
    return lmInit(new LMOrbitCamera, [&](LMOrbitCamera& orbit) {
        return orbit.initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    });
}

bool LMOrbitCamera::initWithDuration(lmTime duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    // The deltas are converted once here; the start angles are converted in startWithTarget
    // instead.
    radDeltaZ_ = lmDegreesToRadians(deltaAngleZ);
    radDeltaX_ = lmDegreesToRadians(deltaAngleX);
    return true;
}

LMRef<LMAction> LMOrbitCamera::copy() const
{
    return actionWithDuration(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

void LMOrbitCamera::startWithTarget(LMObject* target)
{
    LMActionCamera::startWithTarget(target);
    radZ_ = lmDegreesToRadians(angleZ_);
    radX_ = lmDegreesToRadians(angleX_);
}

void LMOrbitCamera::update(lmTime time)
{
    // The radius grows linearly with time and is scaled by getZEye; with radius 1, deltaRadius 2
    // and time 0.5 the eye sits 2 × getZEye from the centre.
    float r = (radius_ + deltaRadius_ * time) * LMCamera::getZEye();
    float zenith = radZ_ + radDeltaZ_ * time;
    float azimuth = radX_ + radDeltaX_ * time;
    // With zenith 0 both sines are 0, so the eye sits straight along z from the centre at distance
    // r, whatever the azimuth.
    float eyeX = std::sin(zenith) * std::cos(azimuth) * r + centerXOrig_;
    float eyeY = std::sin(zenith) * std::sin(azimuth) * r + centerYOrig_;
    float eyeZ = std::cos(zenith) * r + centerZOrig_;
    cameraOf(target_)->setEyeX(eyeX, eyeY, eyeZ);
}

void LMOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const
{
    float ex = 0, ey = 0, ez = 0, cx = 0, cy = 0, cz = 0;
    LMCamera* camera = cameraOf(target_);
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);
    float x = ex - cx;
    float y = ey - cy;
    float z = ez - cz;

    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // An eye on the z axis gives s 0; the epsilon turns y / s into 0, so azimuth comes out 0
    // instead of a division by zero.
    if (s == 0)
        s = FLT_EPSILON;
    // A zero radius likewise makes z / r 0, so zenith comes out π/2.
    if (r == 0)
        r = FLT_EPSILON;

    *zenith = std::acos(clampUnit(z / r));
    // asin only reaches −π/2 to π/2, so an eye on the negative x side is mirrored: x −1, y 0 gives
    // rising 0 and azimuth π.
    float rising = std::asin(clampUnit(y / s));
    *azimuth = x < 0 ? kPi - rising : rising;
    *radius = r / LMCamera::getZEye();
}
