/*
 * Pauses an OpenAL Soft device while the application is in the background and resumes it in the
 * foreground. It is driven by two application notifications and one check posted to the main run
 * loop at construction.
 */
#include "echora/ECDeviceBackgroundPause.h"

#include "app/Application.h"
#include "foundation/RunLoop.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

// Touched on the main thread only.
struct ECDeviceBackgroundPause::Device {
    ALCdevice* device = nullptr;
    bool paused = false;

    void follow(bool background)
    {
        // The paused flag turns repeated notifications into no-ops, so each pause is matched by at
        // most one resume.
        if (background == paused)
            return;
        if (background)
            alcDevicePauseSOFT(device);
        else
            alcDeviceResumeSOFT(device);
        paused = background;
    }
};

ECDeviceBackgroundPause::ECDeviceBackgroundPause(ALCdevice* device)
    : device_(std::make_shared<Device>(Device{device, false}))
{
    // The callbacks hold only a weak pointer, so once device_ is gone, a late notification or the
    // posted check does nothing.
    auto follow = [weak = std::weak_ptr<Device>(device_)](bool background) {
        if (const std::shared_ptr<Device> followed = weak.lock())
            followed->follow(background);
    };
    // Both observer tokens are kept in observers_.
    LMRef<NotificationCenter> centre = NotificationCenter::defaultCenter();
    observers_[0] = centre->addObserver(kApplicationDidEnterBackgroundNotification, nullptr,
                                        [follow](const Notification&) { follow(true); });
    observers_[1] = centre->addObserver(kApplicationWillEnterForegroundNotification, nullptr,
                                        [follow](const Notification&) { follow(false); });
    // A device opened while the window was already minimised starts paused.
    RunLoop::main()->post(
        [follow] { follow(Application::sharedApplication().applicationState() == ApplicationState::Background); });
}
