#pragma once
// The one entry point of the sound engine that the application uses: effects played by file
// name, and the background-music channel. Behind it: the audio manager (which owns the effects
// engine) and a buffer manager of the facade's own. Main thread, except `sharedEngine`.
#include "echora/ECAudioManager.h"
#include "echora/ECBufferManager.h"

#include "LMSingleton.h"

class SimpleAudioEngine : public LMObject, public ECAudioInterruptProtocol {
public:
    // Made on first use, together with the audio manager in its configured mode.
    static SimpleAudioEngine* sharedEngine();
    // Shuts the sound system down; the next `sharedEngine` builds it again.
    static void end();

    // The OpenAL source name, or ECPlayMuted (not loaded, muted out, disabled) or ECNoSource.
    uint32_t playEffect(const std::string& filePath);
    uint32_t playEffect(const std::string& filePath, float pitch, float pan, float gain);
    void stopEffect(uint32_t soundId);
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source of group 0 locked for the caller, or null when the file does not load.
    LMRef<ECSoundSource> soundSourceForFile(const std::string& filePath);

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

protected:
    SimpleAudioEngine();
    ~SimpleAudioEngine() override = default;
    bool init();

private:
    static LMSingleton<SimpleAudioEngine> shared_;

    bool mute_ = false;
    bool enabled_ = true;
    // The manager owns the engine; both stay alive until `end`.
    ECAudioManager* audioManager_ = nullptr;
    ECSoundEngine* soundEngine_ = nullptr;
    LMRef<ECBufferManager> bufferManager_;
};
