#include "nodes/LMCamera.h"

#include "Log.h"
#include "director/lmGLMatrix.h"
#include "files/lmContentScale.h"
#include "nodes/lmClassName.h"

#include <cinttypes>
#include <cstdint>

LMRef<LMCamera> LMCamera::camera()
{
    return lmInit(new LMCamera, [](LMCamera& camera) { return camera.init(); });
}

bool LMCamera::init()
{
    restore();
    return true;
}

void LMCamera::restore()
{
    eyeX_ = eyeY_ = 0;
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0;
    upX_ = 0;
    upY_ = 1;
    upZ_ = 0;
    dirty_ = false;
}

float LMCamera::getZEye()
{
    return 1.1920929e-07f;
}

void LMCamera::setEyeX(float eyeX, float eyeY, float eyeZ)
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    eyeX_ = eyeX * factor;
    eyeY_ = eyeY * factor;
    eyeZ_ = eyeZ * factor;
    dirty_ = true;
}

void LMCamera::setCenterX(float centerX, float centerY, float centerZ)
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    centerX_ = centerX * factor;
    centerY_ = centerY * factor;
    centerZ_ = centerZ * factor;
    dirty_ = true;
}

void LMCamera::setUpX(float upX, float upY, float upZ)
{
    upX_ = upX;
    upY_ = upY;
    upZ_ = upZ;
    dirty_ = true;
}

void LMCamera::eyeX(float* eyeX, float* eyeY, float* eyeZ) const
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    *eyeX = eyeX_ / factor;
    *eyeY = eyeY_ / factor;
    *eyeZ = eyeZ_ / factor;
}

void LMCamera::centerX(float* centerX, float* centerY, float* centerZ) const
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    *centerX = centerX_ / factor;
    *centerY = centerY_ / factor;
    *centerZ = centerZ_ / factor;
}

void LMCamera::upX(float* upX, float* upY, float* upZ) const
{
    *upX = upX_;
    *upY = upY_;
    *upZ = upZ_;
}

void LMCamera::locate()
{
    if (!dirty_)
        return;
    lmLookAt(eyeX_, eyeY_, eyeZ_, centerX_, centerY_, centerZ_, upX_, upY_, upZ_);
}

std::string LMCamera::description() const
{
    return lmFormat("<%s = %08" PRIXPTR " | center = (%.2f,%.2f,%.2f)>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), centerX_, centerY_, centerZ_);
}
