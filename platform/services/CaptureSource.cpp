/*
 * Chooses where the camera's pictures come from: an installed factory, kept behind a mutex, takes
 * precedence over the first V4L2 device.
 */
#include "CaptureSource.h"

#include "LMMutex.h"
#include "V4L2Camera.h"

namespace {

LMMutex gFactoryMutex;
CaptureSourceFactory gFactory LM_GUARDED_BY(gFactoryMutex);

} // namespace

bool captureSourceAvailable()
{
    {
        LMLockGuard lock(gFactoryMutex);
        if (gFactory)
            return true;
    }
    return !V4L2Camera::captureDevices().empty();
}

std::unique_ptr<CaptureSource> openCaptureSource(std::string& error)
{
    CaptureSourceFactory factory;
    {
        LMLockGuard lock(gFactoryMutex);
        // The factory is copied, then called after the lock is released, so opening a source never
        // holds the mutex.
        factory = gFactory;
    }
    if (factory)
        return factory(error);
    return V4L2Camera::openFirst(error);
}

void setCaptureSourceFactory(CaptureSourceFactory factory)
{
    LMLockGuard lock(gFactoryMutex);
    gFactory = std::move(factory);
}
