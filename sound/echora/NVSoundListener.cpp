/*
 * Keeps the listener's screen point and pushes it into the OpenAL listener of the second manager's
 * context. Screen points are converted to OpenAL coordinates according to the director's device
 * orientation.
 */
#include "echora/NVSoundListener.h"

#include "echora/NVContextScope.h"

#include "director/LMDirector.h"

#include <AL/al.h>

namespace {

// Centre of the 480 x 320 landscape screen. It is both the default listener position and the
// landscape origin.
constexpr Point kScreenCentre{240, 160};

bool isLandscape(int orientation)
{
    return orientation == kLMDeviceOrientationLandscapeLeft || orientation == kLMDeviceOrientationLandscapeRight;
}

} // namespace

NVALPosition nvOpenALPosition(Point point)
{
    // Landscape example: (300, 100) becomes (60, 60, 0), since x is 300 - 240 and y is 160 - 100,
    // with y turned to point upwards.
    if (isLandscape(LMDirector::sharedDirector()->deviceOrientation()))
        return {static_cast<float>(point.x - kScreenCentre.x), static_cast<float>(kScreenCentre.y - point.y), 0};
    return {static_cast<float>(point.x), static_cast<float>(point.y), 0};
}

LMRef<NVSoundListener> NVSoundListener::listener()
{
    return listenerWithPosition(kScreenCentre);
}

LMRef<NVSoundListener> NVSoundListener::listenerWithPosition(Point position)
{
    return lmInit(new NVSoundListener, [&](NVSoundListener& l) { return l.initWithPosition(position); });
}

bool NVSoundListener::initWithPosition(Point position)
{
    setPosition(position);
    setOrientation(0);
    return true;
}

void NVSoundListener::setPosition(Point position)
{
    position_ = position;
    const NVALPosition al = nvOpenALPosition(position);
    // The scope makes the call reach the manager's own context rather than whichever context the
    // process has current.
    NVContextScope scope;
    alListener3f(AL_POSITION, al.x, al.y, al.z);
}

void NVSoundListener::setOrientation(float orientation)
{
    orientation_ = orientation;
    const ALfloat atAndUp[6] = {0, 1, 0, 0, 0, 1};
    NVContextScope scope;
    alListenerfv(AL_ORIENTATION, atAndUp);
}
