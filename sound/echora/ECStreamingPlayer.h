#pragma once
// Plays one long sound file by streaming it: a worker thread decodes a few chunks ahead into a
// small ring of OpenAL buffers queued on the player's own source, so the whole file is never in
// memory. Transport as a music player has it: stopping or pausing keeps the position, playing
// goes on from it, and the loop count says how many times the file repeats (-1 for ever).
#include "echora/ECStreamContext.h"
#include "echora/ECStreamDecoder.h"
#include "LMMutex.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

class ECStreamingPlayer;

// Told when a player has played its file to the end (loops included), on the main run loop.
class ECStreamingPlayerDelegate {
public:
    virtual void audioPlayerDidFinishPlaying(ECStreamingPlayer* player, bool successfully) = 0;

protected:
    ~ECStreamingPlayerDelegate() = default;
};

class ECStreamingPlayer : public LMObject {
public:
    static constexpr int kBufferCount = 4;
    static constexpr int64_t kChunkFrames = 4096;

    // Null when the file cannot be decoded or there is no context to play in.
    static LMRef<ECStreamingPlayer> playerWithFile(const std::string& path, ECStreamContext* context);

    // Makes the source and buffers and starts the worker; play does it when needed.
    bool prepareToPlay();
    bool play();
    void pause();
    // Like pause: the position stays where playing stopped.
    void stop();
    bool isPlaying() const;

    // Seconds into the file.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const;
    void setVolume(float volume);
    int64_t numberOfLoops() const;
    void setNumberOfLoops(int64_t loops);

    // Not retained; the delegate clears itself before it goes.
    void setDelegate(ECStreamingPlayerDelegate* delegate);

protected:
    ECStreamingPlayer() = default;
    ~ECStreamingPlayer() override;

private:
    struct Queued {
        ALuint buffer = 0;
        int64_t startFrame = 0;
        int64_t frames = 0;
        int64_t pass = 0;  // loops played before this chunk
    };
    struct Place {
        int64_t frame = 0;
        int64_t pass = 0;
    };
    // What a finish notice posted to the main loop reaches; the player forgets itself from it
    // when it goes, so a late notice finds nobody.
    struct DelegateLink {
        LMMutex mutex;
        ECStreamingPlayer* player LM_GUARDED_BY(mutex) = nullptr;
        ECStreamingPlayerDelegate* delegate LM_GUARDED_BY(mutex) = nullptr;
    };

    // The OpenAL ones among these are called with the stream context current.
    bool prepareLocked() LM_REQUIRES(mutex_);
    bool generateLocked() LM_REQUIRES(mutex_);
    bool refillInContextLocked() LM_REQUIRES(mutex_);
    bool refillLocked() LM_REQUIRES(mutex_);
    bool queueChunkLocked() LM_REQUIRES(mutex_);
    void unqueueProcessedLocked() LM_REQUIRES(mutex_);
    Place placeLocked() const LM_REQUIRES(mutex_);
    void haltLocked() LM_REQUIRES(mutex_);
    void moveToLocked(int64_t frame, int64_t pass) LM_REQUIRES(mutex_);
    void finishLocked() LM_REQUIRES(mutex_);
    void feed();
    bool mayLoopAgain() const LM_REQUIRES(mutex_);

    mutable LMMutex mutex_;
    std::unique_ptr<ECStreamDecoder> decoder_;
    LMRef<ECStreamContext> context_;
    ALenum format_ LM_GUARDED_BY(mutex_) = 0;
    ALuint source_ LM_GUARDED_BY(mutex_) = 0;
    std::array<ALuint, kBufferCount> freeBuffers_ LM_GUARDED_BY(mutex_){};
    int freeCount_ LM_GUARDED_BY(mutex_) = 0;
    std::array<Queued, kBufferCount> queue_ LM_GUARDED_BY(mutex_){};  // oldest first from queueHead_
    int queueHead_ LM_GUARDED_BY(mutex_) = 0;
    int queued_ LM_GUARDED_BY(mutex_) = 0;
    std::vector<int16_t> chunk_ LM_GUARDED_BY(mutex_);
    int64_t position_ LM_GUARDED_BY(mutex_) = 0;     // where playing goes on from, while not playing
    int64_t decodeFrame_ LM_GUARDED_BY(mutex_) = 0;  // the decoder's next frame
    int64_t loopsPlayed_ LM_GUARDED_BY(mutex_) = 0;
    bool decodedToEnd_ LM_GUARDED_BY(mutex_) = false;
    float volume_ LM_GUARDED_BY(mutex_) = 1.0f;
    int64_t numberOfLoops_ LM_GUARDED_BY(mutex_) = 0;
    bool prepared_ LM_GUARDED_BY(mutex_) = false;
    bool playing_ LM_GUARDED_BY(mutex_) = false;
    bool quit_ LM_GUARDED_BY(mutex_) = false;
    std::condition_variable wake_;
    std::shared_ptr<DelegateLink> link_ = std::make_shared<DelegateLink>();
    ECDevicePause::Watch playingWatch_;  // keeps the device awake while playing
    std::thread feeder_;
};
