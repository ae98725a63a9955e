/*
 * Keeps a look-at camera's eye and centre in pixels and its up vector exactly as given. locate
 * multiplies the GL matrix by a look-at matrix built from them, but only after a setter has marked
 * the camera dirty. Every setter also notes a visible change, and restore resets the pose and
 * clears the dirty flag.
 */
#include "nodes/LMCamera.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"
#include "director/lmGLMatrix.h"
#include "files/lmContentScale.h"
#include "nodes/lmClassName.h"

#include <cinttypes>
#include <cstdint>

namespace {

// Eye and centre are given in points and kept in pixels.
void storeInPixels(float x, float y, float z, float& storedX, float& storedY, float& storedZ)
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    // At scale factor 2, setEyeX(10, 0, 5) stores (20, 0, 10), and eyeX reads back (10, 0, 5).
    storedX = x * factor;
    storedY = y * factor;
    storedZ = z * factor;
}

void readInPoints(float storedX, float storedY, float storedZ, float* x, float* y, float* z)
{
    auto factor = static_cast<float>(lmContentScaleFactor);
    *x = storedX / factor;
    *y = storedY / factor;
    *z = storedZ / factor;
}

} // namespace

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
    // This value is stored as it is, without the pixel conversion that the setters apply.
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0;
    upX_ = 0;
    upY_ = 1;
    upZ_ = 0;
    // After a restore, locate does nothing until a setter runs.
    dirty_ = false;
}

float LMCamera::getZEye()
{
    return 1.1920929e-07f;
}

void LMCamera::setEyeX(float eyeX, float eyeY, float eyeZ)
{
    storeInPixels(eyeX, eyeY, eyeZ, eyeX_, eyeY_, eyeZ_);
    dirty_ = true;
    VisibleChanges::note();
}

void LMCamera::setCenterX(float centerX, float centerY, float centerZ)
{
    storeInPixels(centerX, centerY, centerZ, centerX_, centerY_, centerZ_);
    dirty_ = true;
    VisibleChanges::note();
}

void LMCamera::setUpX(float upX, float upY, float upZ)
{
    // The up vector is a direction, so it is not scaled.
    upX_ = upX;
    upY_ = upY;
    upZ_ = upZ;
    dirty_ = true;
    VisibleChanges::note();
}

void LMCamera::eyeX(float* eyeX, float* eyeY, float* eyeZ) const
{
    readInPoints(eyeX_, eyeY_, eyeZ_, eyeX, eyeY, eyeZ);
}

void LMCamera::centerX(float* centerX, float* centerY, float* centerZ) const
{
    readInPoints(centerX_, centerY_, centerZ_, centerX, centerY, centerZ);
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
    // This prints the stored centre, so the values are in pixels.
    return lmFormat("<%s = %08" PRIXPTR " | center = (%.2f,%.2f,%.2f)>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), centerX_, centerY_, centerZ_);
}
