#pragma once
// A node's own camera: a look-at matrix applied after the node's transform. Eye and centre are
// given in points and kept in pixels.

#include "LMObject.h"

class LMCamera : public LMObject {
public:
    static LMRef<LMCamera> camera();
    virtual bool init();

    // Eye on the z axis at getZEye, looking at the origin, y up; not dirty.
    void restore();
    // 2^-23, the single-precision epsilon: an eye distance that changes nothing on screen.
    static float getZEye();

    void setEyeX(float eyeX, float eyeY, float eyeZ);
    void setCenterX(float centerX, float centerY, float centerZ);
    void setUpX(float upX, float upY, float upZ);
    // Out-parameters in points (eye and centre) and as stored (up).
    void eyeX(float* eyeX, float* eyeY, float* eyeZ) const;
    void centerX(float* centerX, float* centerY, float* centerZ) const;
    void upX(float* upX, float* upY, float* upZ) const;

    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // Multiplies the GL matrix by the look-at matrix when the camera was changed.
    void locate();

    std::string description() const override;

protected:
    LMCamera() = default;

private:
    float eyeX_ = 0, eyeY_ = 0, eyeZ_ = 0;
    float centerX_ = 0, centerY_ = 0, centerZ_ = 0;
    float upX_ = 0, upY_ = 0, upZ_ = 0;
    bool dirty_ = false;
};
