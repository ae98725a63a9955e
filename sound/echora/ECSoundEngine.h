#pragma once
// The low-latency effects player: one OpenAL device and context, up to 32 sources divided into
// source groups, and a growable table of buffers addressed by caller-chosen sound ids.
// Failures are answered by return values and `lastErrorCode`, never thrown.
#include "echora/ECAudioInterrupt.h"
#include "echora/ECDevicePause.h"
#include "echora/ECRefusedSoundFiles.h"
#include "LMObject.h"
#include "LMMutex.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ECBufferLoadRequest;
class ECSoundSource;
class ECWorkerQueue;

// A play refused: engine disabled or without a device, buffer not loaded, or group blocked.
constexpr uint32_t ECPlayMuted = 0x0FEEDBAB;
// No source of the group could be taken, or OpenAL refused the play.
constexpr uint32_t ECNoSource = 0x0FEEDFAC;

enum ECBufferState : int32_t {
    ECBufferEmpty = 0,   // generated, no data
    ECBufferLoaded = 1,  // holds data, playable
    ECBufferFailed = 2,  // generating, filling or deleting failed
};

// Posted (no object) when a play fails while no OpenAL context is current.
inline constexpr const char* kECN_BadAlContext = "kECN_BadAlContext";
// Posted (no object) on the main run loop when an asynchronous load has finished.
inline constexpr const char* kECN_AsynchLoadComplete = "kECN_AsynchLoadComplete";

class ECSoundEngine : public LMObject, public ECAudioInterruptProtocol {
public:
    static constexpr int kSourceLimit = 32;
    static constexpr int32_t kInitialBufferSlots = 64;
    static constexpr int32_t kBufferIncrement = 16;
    static constexpr float kDefaultMixerRate = 44100.0f;

    // Opens the default device. Without one the engine exists but is not functioning and every
    // play answers ECPlayMuted.
    static LMRef<ECSoundEngine> create();
    // Mixer output rate of engines created from now on.
    static void setMixerSampleRate(float rate);
    static float mixerSampleRate();

    // Source groups: sizes in order; they must add up to no more than `sourceTotal`, else the
    // definition is refused. Redefining stops all sounds and clears every lock.
    bool defineSourceGroups(const std::vector<int32_t>& sizes);
    bool defineSourceGroups(const int32_t* sizes, uint64_t total);
    uint64_t sourceGroupTotal() const { return sourceGroupTotal_; }
    void setSourceGroupNonInterruptible(int32_t group, bool isNonInterruptible);
    // A blocked group (YES) stops its sources and plays nothing until unblocked.
    void setSourceGroupEnabled(int32_t group, bool enabled);
    bool sourceGroupEnabled(int32_t group) const;

    // Answers the OpenAL source name, ECPlayMuted or ECNoSource.
    uint32_t playSound(int32_t soundId, int32_t sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source of the group locked for the caller until the returned object dies; null on failure.
    LMRef<ECSoundSource> soundSourceForSound(int32_t soundId, int32_t sourceGroupId);
    void stopSound(uint32_t sourceName);
    void stopSourceGroup(int32_t group);
    void stopAllSounds();

    // Uploads a copy of `data` into the slot, growing the table when the id lies beyond it.
    bool loadBufferFromData(int32_t soundId, const void* data, int32_t format, int32_t size, int32_t freq);
    bool unloadBuffer(int32_t soundId);
    bool validateBufferId(int32_t soundId) const;
    float bufferDurationInSeconds(int32_t soundId) const;
    int32_t bufferSizeInBytes(int32_t soundId) const;
    int32_t bufferFrequencyInHertz(int32_t soundId) const;
    int32_t bufferTotal() const;

    // Reads and uploads a sound file; a relative path is looked up in the main bundle. A file
    // refused once is not read again until it changes: the slot is marked failed at once.
    bool loadBuffer(int32_t soundId, const std::string& filePath);
    // Loads the requests one by one on the engine's worker thread; progress runs from 0 to 1,
    // then kECN_AsynchLoadComplete is posted on the main run loop.
    void loadBuffersAsynchronously(std::vector<LMRef<ECBufferLoadRequest>> requests);
    float asynchLoadProgress() const { return asynchLoadProgress_.load(std::memory_order_acquire); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress, std::memory_order_release); }

    // Listener gain; while muted it is the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return context_; }
    // What lets the device sleep while nothing plays; null without a device and context.
    ECDevicePause* devicePause() const { return devicePause_.get(); }
    int32_t lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    int32_t sourceTotal() const { return sourceTotal_; }

protected:
    ECSoundEngine() = default;
    ~ECSoundEngine() override;
    bool init();

private:
    friend class ECSoundSource;

    struct BufferInfo {
        ALuint alBufferId = 0;
        int32_t state = ECBufferEmpty;
        void* data = nullptr;  // never kept: OpenAL copies the samples
        int32_t format = 0;
        int32_t size = 0;
        int32_t frequency = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint alSourceId = 0;
        // Written by plays, read by uploads on the loader thread when they detach a buffer.
        std::atomic<ALuint> attachedBuffer{0};
    };
    struct SourceGroup {
        int32_t startIndex = 0;
        int32_t currentIndex = 0;
        int32_t total = 0;
        bool enabledFlag = false;
        bool nonInterruptible = false;
        std::vector<int32_t> statuses;  // source index << 1, low bit set while locked
    };

    bool _initOpenAL() LM_REQUIRES(mutexBufferLoad_);
    void _generateSources();
    void _generateBuffers(int32_t startIndex, int32_t endIndex) LM_REQUIRES(mutexBufferLoad_);
    void _testGetGain();
    bool _resizeBuffers(int32_t increment) LM_REQUIRES(mutexBufferLoad_);
    bool _setUpSourceGroups(const int32_t* sizes, uint64_t total);
    bool _redefineSourceGroups(const int32_t* sizes, uint64_t total);
    void _freeSourceGroups();
    void _lockSource(int32_t sourceIndex, bool lock);
    int32_t _getSourceIndexForSourceGroup(int32_t sourceGroupId) LM_REQUIRES(mutexBufferLoad_);
    bool _soundSourceAttachToBuffer(ECSoundSource& source, int32_t soundId);
    void _soundSourcePreRelease(ECSoundSource& source);

    bool validGroup(int32_t group) const { return group >= 0 && uint64_t(group) < sourceGroupTotal_; }
    // The play under the lock; the caller posts kECN_BadAlContext after unlocking.
    uint32_t lockedPlay(int32_t soundId, int32_t sourceGroupId, float pitch, float pan, float gain, bool loop,
                        bool& refusedByOpenAL);
    void setListenerGain(float gain);
    bool isPlaying(ALuint source) const LM_REQUIRES(mutexBufferLoad_);
    bool anySourcePlaying() const;
    // Before a source starts: wakes a device that paused for quiet.
    void deviceWillPlay() const;
    bool unloadBufferLocked(int32_t soundId) LM_REQUIRES(mutexBufferLoad_);
    ALuint loadedBufferName(int32_t soundId) const LM_REQUIRES(mutexBufferLoad_);
    ECWorkerQueue& workerQueue();

    // Guards the buffer table and OpenAL's error flag, which is one per context and shared by
    // threads: every OpenAL call of the engine and its sources after creation runs under it, so
    // an error checked on one thread is never one that another thread's call left.
    mutable LMMutex mutexBufferLoad_;
    std::vector<BufferInfo> buffers_ LM_GUARDED_BY(mutexBufferLoad_);
    std::array<SourceInfo, kSourceLimit> sources_;
    std::vector<SourceGroup> sourceGroups_;
    ALCcontext* context_ = nullptr;
    uint64_t sourceGroupTotal_ = 0;
    float preMuteGain_ = 1.0f;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int32_t> lastErrorCode_{AL_NO_ERROR};  // written by the loader thread too
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int32_t sourceTotal_ = 0;
    int32_t bufferTotal_ = 0;
    LMMutex asynchLoadStart_;
    ECRefusedSoundFiles refusedFiles_;
    std::unique_ptr<ECWorkerQueue> workerQueue_;  // joined before the device closes
    std::unique_ptr<ECDevicePause> devicePause_;
    ECDevicePause::Watch sourcesWatch_;  // ended first: it looks at the sources
};
