#pragma once
// One long sound file (music) on a channel of the audio manager, played by a streaming player,
// with volume, loop count, mute, enable and pause and resume.
#include "echora/ECAudioInterrupt.h"
#include "echora/ECStreamingPlayer.h"

#include <string>

class ECLongAudioSource;

// Both optional: the defaults do nothing.
class ECLongAudioSourceDelegate {
public:
    virtual void ecAudioSourceDidFinishPlaying(ECLongAudioSource*) {}
    virtual void ecAudioSourceFileDidChange(ECLongAudioSource*) {}

protected:
    ~ECLongAudioSourceDelegate() = default;
};

class ECLongAudioSource : public LMObject, public ECAudioInterruptProtocol, public ECStreamingPlayerDelegate {
public:
    // Plays in `context`; without one (no audio device) every load leaves the channel silent.
    static LMRef<ECLongAudioSource> create(ECStreamContext* context);

    // Loads the file (a relative path from the bundle); the same path again only pauses and
    // rewinds. A file that cannot be opened leaves the channel without a player.
    void load(const std::string& path);
    // Only when enabled.
    void play();
    void stop();
    void pause();
    void rewind();
    // Plays on without the enabled check.
    void resume();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    int64_t numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int64_t loops);

    ECStreamingPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    ECLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(ECLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    int32_t state() const { return state_; }

    // Set by the manager's resign handling: the channel was playing, and where.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool paused) { systemPaused_ = paused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

    void audioPlayerDidFinishPlaying(ECStreamingPlayer* player, bool successfully) override;
    // An audio-session interruption pauses a playing channel; its end plays it again, except the
    // background-music channel while music may not play.
    void audioPlayerBeginInterruption(ECStreamingPlayer* player);
    void audioPlayerEndInterruption(ECStreamingPlayer* player, bool mayPlayBackgroundMusic);

protected:
    ECLongAudioSource() = default;
    ~ECLongAudioSource() override;

private:
    void dropPlayer();

    LMRef<ECStreamingPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    ECLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0;
    int32_t state_ = 0;
    // Paused by an interruption, to be played again at its end. Any transport call of ours
    // clears it, so an interruption's end never restarts what was stopped meanwhile.
    bool interruptedWhilePlaying_ = false;
    LMRef<ECStreamContext> context_;
};
