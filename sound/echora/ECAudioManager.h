#pragma once
// The singleton that owns the effects engine and two long-audio channels (0 is background
// music) and ties them to the audio session: the mode picks the session category and whether
// music may play; the manager follows the application resigning and becoming active,
// audio-session interruptions and a lost OpenAL context.
#include "echora/ECAudioSession.h"
#include "echora/ECLongAudioSource.h"
#include "echora/ECSoundEngine.h"

#include "LMSingleton.h"
#include "Selector.h"
#include "foundation/NotificationCenter.h"

#include <array>
#include <string>

enum ECAudioManagerMode : int32_t {
    ECModeEffectsOnly = 0,
    ECModeEffectsPlusMusic = 1,
    ECModeEffectsPlusMusicIfNoOtherAudio = 2,
    ECModeMediaPlayback = 3,
    ECModePlayAndRecord = 4,
};

enum ECResignBehavior : int32_t {
    ECResignDoNothing = 0,
    ECResignStopAndResume = 1,
    ECResignStopAll = 2,
};

enum ECManagerState : int32_t {
    ECManagerUninitialised = 0,
    ECManagerInitialising = 1,
    ECManagerInitialised = 2,
};

// Posted (no object) on the thread that created the shared manager.
inline constexpr const char* kECN_AudioManagerInitialised = "kECN_AudioManagerInitialised";

class ECAudioManager : public LMObject,
                       public ECLongAudioSourceDelegate,
                       public ECAudioInterruptProtocol,
                       public ECAudioSessionDelegate {
public:
    static constexpr int kChannelCount = 2;

    // Made on first use in the configured mode (2 unless `configure` said otherwise). Valid until
    // `end`; any thread may make it, hosts check `sharedManagerState` before using it elsewhere.
    static ECAudioManager* sharedManager();
    static int32_t sharedManagerState();
    // The mode of the first creation.
    static void configure(int32_t mode);
    // Makes the shared manager on a worker thread; does nothing unless uninitialised.
    static void initAsynchronously(int32_t mode);
    static void end();

    void setMode(int32_t mode);
    int32_t mode() const { return mode_; }
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    ECSoundEngine* soundEngine() const { return soundEngine_.get(); }
    ECLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    // Null for an index outside the channels.
    ECLongAudioSource* audioSourceForChannel(int32_t channel) const;
    ECLongAudioSource* audioSourceLoad(const std::string& path, int32_t channel);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Called (on the main run loop) when channel 0 has finished; the listener is not retained.
    void setBackgroundMusicCompletionListener(LMObject* listener, Selector selector);
    void ecAudioSourceDidFinishPlaying(ECLongAudioSource* source) override;

    // With autoHandle, follows the application's resign, activation and termination from now on.
    void setResignBehavior(int32_t behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void beginInterruption() override;
    void endInterruption();
    void endInterruptionWithFlags(uint64_t flags) override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();

protected:
    ECAudioManager();
    ~ECAudioManager() override;
    bool init(int32_t mode);

private:
    void resumeSystemPausedChannels();

    static constexpr int kActivationRetries = 10;
    static constexpr double kActivationRetryDelay = 0.5;
    static LMSingleton<ECAudioManager> shared_;

    LMRef<ECSoundEngine> soundEngine_;
    ECLongAudioSource* backgroundMusic_ = nullptr;
    std::array<LMRef<ECLongAudioSource>, kChannelCount> audioSourceChannels_;
    std::string audioSessionCategory_;
    int32_t mode_ = ECModeEffectsPlusMusicIfNoOtherAudio;
    Selector backgroundMusicCompletionSelector_;
    LMObject* backgroundMusicCompletionListener_ = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int32_t resignBehavior_ = ECResignDoNothing;
    LMRef<ECAudioSession> session_;
    std::array<ObserverToken, 3> appEventObservers_;
    ObserverToken badContextObserver_;
};
