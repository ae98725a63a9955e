#include "echora/ECDeviceBackgroundPause.h"

#include "foundation/RunLoop.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

// Touched on the main thread only.
struct ECDeviceBackgroundPause::Device {
    ALCdevice* device = nullptr;
    bool paused = false;
};

void ECDeviceBackgroundPause::follow(const std::weak_ptr<Device>& weak, ApplicationState state)
{
    const std::shared_ptr<Device> followed = weak.lock();
    const bool background = state == ApplicationState::Background;
    if (!followed || background == followed->paused)
        return;
    if (background)
        alcDevicePauseSOFT(followed->device);
    else
        alcDeviceResumeSOFT(followed->device);
    followed->paused = background;
}

ECDeviceBackgroundPause::ECDeviceBackgroundPause(ALCdevice* device)
    : device_(std::make_shared<Device>(Device{device, false}))
{
    const std::weak_ptr<Device> weak = device_;
    LMRef<NotificationCenter> centre = NotificationCenter::defaultCenter();
    observers_[0] = centre->addObserver(kApplicationDidEnterBackgroundNotification, nullptr,
                                        [weak](const Notification&) { follow(weak, ApplicationState::Background); });
    observers_[1] = centre->addObserver(kApplicationWillEnterForegroundNotification, nullptr,
                                        [weak](const Notification&) { follow(weak, ApplicationState::Inactive); });
    // A device opened while the window was already minimised starts paused.
    RunLoop::main()->post([weak] { follow(weak, Application::sharedApplication().applicationState()); });
}
