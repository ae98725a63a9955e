#include "echora/ECDevicePause.h"

#include "app/Application.h"
#include "foundation/RunLoop.h"
#include "LMMutex.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The device's state, shared with the callbacks of the main run loop (its check timer, the
// application's notifications), which may outlive the pause by a turn.
struct ECDevicePause::Device : std::enable_shared_from_this<Device> {
    explicit Device(ALCdevice* alcDevice) : device(alcDevice) {}

    ALCdevice* const device;

    LMMutex stateMutex;
    bool open LM_GUARDED_BY(stateMutex) = true;  // false once the pause ends: the device may close
    bool background LM_GUARDED_BY(stateMutex) = false;
    bool quiet LM_GUARDED_BY(stateMutex) = false;
    bool paused LM_GUARDED_BY(stateMutex) = false;
    // When a check first found nothing playing since the last start.
    std::optional<double> quietSince LM_GUARDED_BY(stateMutex);
    // Starts so far: a check that saw one come while it probed does not count the device quiet.
    uint64_t starts LM_GUARDED_BY(stateMutex) = 0;
    LMRef<Timer> checkTimer LM_GUARDED_BY(stateMutex);

    // Called without the state's lock (see PlayingProbe).
    LMMutex probesMutex;
    std::vector<std::pair<uint64_t, PlayingProbe>> probes LM_GUARDED_BY(probesMutex);
    uint64_t lastProbeId LM_GUARDED_BY(probesMutex) = 0;

    bool anythingPlaying()
    {
        LMLockGuard lock(probesMutex);
        return std::any_of(probes.begin(), probes.end(), [](const auto& probe) { return probe.second(); });
    }

    uint64_t startsSoFar()
    {
        LMLockGuard lock(stateMutex);
        return starts;
    }

    // Pauses or resumes the device as the two reasons say, and checks for quiet while it is awake.
    void follow() LM_REQUIRES(stateMutex)
    {
        const bool pause = background || quiet;
        if (open && pause != paused) {
            if (pause)
                alcDevicePauseSOFT(device);
            else
                alcDeviceResumeSOFT(device);
            paused = pause;
        }
        checkWhileAwake();
    }

    void checkWhileAwake() LM_REQUIRES(stateMutex)
    {
        const bool checking = checkTimer && checkTimer->isValid();
        if (!open || paused) {
            if (checking)
                checkTimer->invalidate();
            checkTimer = nullptr;
            return;
        }
        if (checking)
            return;
        checkTimer = RunLoop::main()->scheduleTimer(kQuietCheckInterval, true, [weak = weak_from_this()](Timer&) {
            if (const std::shared_ptr<Device> checked = weak.lock())
                checked->checkQuiet(RunLoop::main()->now());
        });
        checkTimer->setCountsAsVisibleChange(false);  // sound only: nothing to draw
    }

    void willPlay()
    {
        LMLockGuard lock(stateMutex);
        ++starts;
        quiet = false;
        quietSince.reset();
        follow();
    }

    void checkQuiet(double now)
    {
        uint64_t startsBefore = 0;
        {
            LMLockGuard lock(stateMutex);
            if (paused)
                return;
            startsBefore = starts;
        }
        const bool playing = anythingPlaying();
        LMLockGuard lock(stateMutex);
        if (paused || starts != startsBefore)
            return;
        if (playing || !quietSince) {
            quietSince = playing ? std::nullopt : std::optional<double>(now);
            return;
        }
        if (now - *quietSince < kQuietSpell)
            return;
        quiet = true;
        follow();
    }

    void enterBackground()
    {
        LMLockGuard lock(stateMutex);
        background = true;
        follow();
    }

    // Wakes the device only for a sound that waits (asked for in the background, or cut off by
    // it): with nothing playing, the device stays paused until the next start.
    void enterForeground()
    {
        const uint64_t startsBefore = startsSoFar();
        const bool playing = anythingPlaying();
        LMLockGuard lock(stateMutex);
        if (!background)
            return;
        background = false;
        if (!playing && starts == startsBefore)
            quiet = true;
        follow();
    }
};

ECDevicePause::Watch& ECDevicePause::Watch::operator=(Watch&& other) noexcept
{
    if (this != &other) {
        reset();
        device_ = std::move(other.device_);
        id_ = other.id_;
    }
    return *this;
}

void ECDevicePause::Watch::reset()
{
    const std::shared_ptr<Device> device = std::exchange(device_, {}).lock();
    if (!device)
        return;
    LMLockGuard lock(device->probesMutex);
    std::erase_if(device->probes, [this](const auto& probe) { return probe.first == id_; });
}

ECDevicePause::ECDevicePause(ALCdevice* device) : device_(std::make_shared<Device>(device))
{
    {
        LMLockGuard lock(device_->stateMutex);
        device_->follow();
    }
    std::weak_ptr<Device> weak = device_;
    LMRef<NotificationCenter> centre = NotificationCenter::defaultCenter();
    observers_[0] = centre->addObserver(kApplicationDidEnterBackgroundNotification, nullptr, [weak](const Notification&) {
        if (const std::shared_ptr<Device> followed = weak.lock())
            followed->enterBackground();
    });
    observers_[1] = centre->addObserver(kApplicationWillEnterForegroundNotification, nullptr, [weak](const Notification&) {
        if (const std::shared_ptr<Device> followed = weak.lock())
            followed->enterForeground();
    });
    // A device opened while the window was already minimised starts paused.
    RunLoop::main()->post([weak] {
        const std::shared_ptr<Device> followed = weak.lock();
        if (followed && Application::sharedApplication().applicationState() == ApplicationState::Background)
            followed->enterBackground();
    });
}

ECDevicePause::~ECDevicePause()
{
    for (ObserverToken& observer : observers_)
        observer.reset();
    LMLockGuard lock(device_->stateMutex);
    device_->open = false;
    device_->follow();
}

ECDevicePause::Watch ECDevicePause::watch(PlayingProbe probe)
{
    LMLockGuard lock(device_->probesMutex);
    const uint64_t id = ++device_->lastProbeId;
    device_->probes.emplace_back(id, std::move(probe));
    return Watch(device_, id);
}

void ECDevicePause::willPlay()
{
    device_->willPlay();
}

void ECDevicePause::checkQuiet(double now)
{
    device_->checkQuiet(now);
}

bool ECDevicePause::paused() const
{
    LMLockGuard lock(device_->stateMutex);
    return device_->paused;
}
