#pragma once
// Pauses an OpenAL output device while the application is in the background, and resumes it
// when the application comes back to the foreground. The program keeps no sound going in the
// background (the system would silence it there), and a paused device's mixing thread sleeps
// instead of waking many times a second to mix silence. A sound started meanwhile waits in its
// source and plays once the device resumes; one cut off by the pause goes on from where it was.
#include "foundation/NotificationCenter.h"

#include <AL/alc.h>

#include <array>
#include <memory>

class ECDeviceBackgroundPause {
public:
    // Follows the application from now on. Any thread may make it: the application's current
    // state is looked at on the main run loop's next turn, where its events arrive. End it
    // before the device closes.
    explicit ECDeviceBackgroundPause(ALCdevice* device);
    ECDeviceBackgroundPause(const ECDeviceBackgroundPause&) = delete;
    ECDeviceBackgroundPause& operator=(const ECDeviceBackgroundPause&) = delete;

private:
    struct Device;
    std::shared_ptr<Device> device_;
    std::array<ObserverToken, 2> observers_;
};
