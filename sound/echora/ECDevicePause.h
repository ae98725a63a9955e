#pragma once
// Lets an OpenAL output device sleep while it would only mix silence: it is paused while the
// application is in the background, and while none of its sounds has played for a short quiet
// spell. A paused device's mixing thread sleeps instead of waking many times a second.
//
// Every start of a sound on the device says so first (`willPlay`), which wakes the device at once
// unless the application is in the background: the sound starts from its first sample. A sound
// started in the background waits in its source and plays once the application is back; one cut
// off by the background pause goes on from where it was. Whatever makes sound on the device
// (effects, a stream) answers a probe of whether it is playing, so the device never pauses under
// a sound.
#include "foundation/NotificationCenter.h"

#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ECDevicePause {
    struct Device;

public:
    // Nothing played for this long: the device pauses. Short, so that a still program soon
    // sleeps; long enough that a run of sounds does not pause the device between them.
    static constexpr double kQuietSpell = 1.0;
    // How often a device that is awake looks whether anything still plays (on the main run loop).
    static constexpr double kQuietCheckInterval = 0.25;

    // Answers whether a sound of its owner is playing now (a sound held by the pause counts).
    // Called on the main thread by the quiet checks and on the return from the background, never
    // under a lock of the pause: a probe may take its owner's locks, and its owner may call
    // `willPlay` under them.
    using PlayingProbe = std::function<bool()>;

    // A probe's registration; ending it (or letting it go) waits for a call of the probe running
    // then, so the owner may go right after. Safe to outlive the pause.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept = default;
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { reset(); }
        void reset();

    private:
        friend class ECDevicePause;
        Watch(std::weak_ptr<Device> device, uint64_t id) : device_(std::move(device)), id_(id) {}
        std::weak_ptr<Device> device_;
        uint64_t id_ = 0;
    };

    // Follows the application and the device's sounds from now on; the device starts awake. Any
    // thread may make it: the application's current state is looked at on the main run loop's
    // next turn, where its events arrive. End it before the device closes.
    explicit ECDevicePause(ALCdevice* device);
    ~ECDevicePause();
    ECDevicePause(const ECDevicePause&) = delete;
    ECDevicePause& operator=(const ECDevicePause&) = delete;

    [[nodiscard]] Watch watch(PlayingProbe probe);
    // Called just before a sound starts, from any thread: the device is awake when this returns,
    // unless the application is in the background.
    void willPlay();
    // The main run loop's check while the device is awake, at `now` on that loop's clock: pauses
    // the device once nothing has played from one check to a later one a quiet spell on.
    void checkQuiet(double now);
    bool paused() const;

private:
    std::shared_ptr<Device> device_;
    std::array<ObserverToken, 2> observers_;
};
