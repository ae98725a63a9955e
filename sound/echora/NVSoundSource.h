#pragma once
// One named sound of the second sound manager: its own OpenAL source and buffer, loaded once from
// a bundle resource (WAV or Ogg Vorbis) and placed in the plane of the screen.

#include "echora/ECDevicePause.h"

#include "LMObject.h"
#include "Geometry.h"
#include "LMMutex.h"

#include <AL/al.h>

#include <string>

class NVSoundSource : public LMObject {
public:
    // Loads "file.extension" from the main bundle. A file that is missing or cannot be decoded
    // is logged with the failure's name and answers null. An extension other than "wav" or "ogg"
    // decodes nothing and leaves an empty buffer.
    static LMRef<NVSoundSource> sourceWithPosition(Point position, const std::string& file,
                                                   const std::string& extension, bool looped);
    // Extension "wav"; the second not looped.
    static LMRef<NVSoundSource> sourceWithPosition(Point position, const std::string& file, bool looped);
    static LMRef<NVSoundSource> sourceWithPosition(Point position, const std::string& file);
    // At (0, 0); extension "wav" in the last two, not looped in the last.
    static LMRef<NVSoundSource> sourceWithFile(const std::string& file, const std::string& extension, bool looped);
    static LMRef<NVSoundSource> sourceWithFile(const std::string& file, bool looped);
    static LMRef<NVSoundSource> sourceWithFile(const std::string& file);
    // A string literal would silently become the `looped` flag.
    static LMRef<NVSoundSource> sourceWithPosition(Point, const std::string&, const char*) = delete;
    static LMRef<NVSoundSource> sourceWithFile(const std::string&, const char*) = delete;

    Point position() const { return position_; }
    // Moves the OpenAL source too, following the director's device orientation.
    void setPosition(Point position);
    // Stored only.
    float orientation() const { return orientation_; }
    void setOrientation(float orientation) { orientation_ = orientation; }

    std::string file() const;
    void setFile(const std::string& file);
    std::string extension() const;
    void setExtension(const std::string& extension);
    bool looped() const { return looped_; }
    void setLooped(bool looped) { looped_ = looped; }
    // Set by play and stop here; a sound that ends by itself still reads true.
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing) { isPlaying_ = playing; }

    ALuint source() const { return source_; }
    ALuint buffer() const { return buffer_; }
    float gain() const { return gain_; }
    // Stores the sound's own gain; OpenAL gets it times the manager's master gain.
    void setGain(float gain);
    void setRolloff(float rolloff);
    void setPitch(float pitch);

    // Moves to `position` when it differs, then plays. A playing sound goes on untouched unless
    // `restart` stops it first.
    void playAtPosition(Point position, bool restart);
    void playAtPosition(Point position) { playAtPosition(position, false); }
    void play() { playAtPosition(position_, false); }
    void playWithRestart(bool restart) { playAtPosition(position_, restart); }
    // At the shared manager's listener position.
    void playAtListenerPosition() { playAtListenerPositionWithRestart(false); }
    void playAtListenerPositionWithRestart(bool restart);
    void stop();

protected:
    NVSoundSource() = default;
    ~NVSoundSource() override;
    virtual bool initWithPosition(Point position, const std::string& file, const std::string& extension, bool looped);

private:
    [[nodiscard]] bool initBuffer();
    [[nodiscard]] bool initSource();
    bool sourcePlaying() const;

    Point position_ = PointZero;
    float orientation_ = 0;
    mutable LMMutex namesMutex_;
    std::string file_ LM_GUARDED_BY(namesMutex_);
    std::string extension_ LM_GUARDED_BY(namesMutex_);
    bool looped_ = false;
    bool isPlaying_ = false;
    ALuint source_ = 0;
    ALuint buffer_ = 0;
    float gain_ = 1.0f;
    ECDevicePause::Watch playingWatch_;  // keeps the manager's device awake while playing
};
