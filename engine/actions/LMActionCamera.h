#pragma once
// Actions that animate a node's camera. LMActionCamera records the camera's vectors when it
// starts; LMOrbitCamera moves the eye over a sphere around the recorded centre, which turns
// the node in depth. Radii are in multiples of LMCamera::getZEye().

#include "actions/LMActionInterval.h"

class LMActionCamera : public LMActionInterval {
public:
    // Reads centre, eye and up of the target node's camera.
    void startWithTarget(LMObject* target) override;
    // The same action played backwards in time (LMReverseTime of a copy).
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMActionCamera() = default;

    float centerXOrig_ = 0, centerYOrig_ = 0, centerZOrig_ = 0;
    float eyeXOrig_ = 0, eyeYOrig_ = 0, eyeZOrig_ = 0;
    float upXOrig_ = 0, upYOrig_ = 0, upZOrig_ = 0;
};

class LMOrbitCamera : public LMActionCamera {
public:
    // Angles in degrees: angleZ is the zenith (0 straight in front), angleX the azimuth.
    static LMRef<LMOrbitCamera> actionWithDuration(lmTime duration, float radius, float deltaRadius, float angleZ,
                                                   float deltaAngleZ, float angleX, float deltaAngleX);
    virtual bool initWithDuration(lmTime duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                  float angleX, float deltaAngleX);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    // Moves only the eye; centre and up stay as they are.
    void update(lmTime time) override;

    // The eye of the target's camera in spherical coordinates around its centre: radius in
    // multiples of getZEye, zenith and azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    LMOrbitCamera() = default;
    using LMActionInterval::initWithDuration;

private:
    float radius_ = 0, deltaRadius_ = 0;
    float angleZ_ = 0, deltaAngleZ_ = 0;
    float angleX_ = 0, deltaAngleX_ = 0;
    float radZ_ = 0, radDeltaZ_ = 0;
    float radX_ = 0, radDeltaX_ = 0;
};
