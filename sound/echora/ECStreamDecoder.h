#pragma once
// Decodes a long sound file a chunk at a time into 16-bit native PCM, so that music is never
// held whole in memory: Ogg Vorbis through Tremor, every other format through libsndfile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ECStreamDecoder {
public:
    // Longest file we accept, in frames: a day at 192 kHz. Header values beyond it are refused.
    static constexpr int64_t kMaxFrames = int64_t(192000) * 60 * 60 * 24;
    static constexpr int kMaxRate = 384000;
    // Largest file streamed through libsndfile: 2 GiB, an hour of 24-bit stereo at 96 kHz
    // (2.07 GB). Only a chunk of it is ever in memory, so the bound is a generous one.
    static constexpr size_t kMaxFileBytes = size_t(2) << 30;
    // Largest Ogg file streamed: 64 MiB, 35 minutes at 256 kb/s and 18 even at Vorbis's highest
    // quality (500 kb/s). Tremor keeps a stream's headers in memory, so this cap is their bound.
    static constexpr size_t kMaxOggFileBytes = size_t(64) << 20;

    // Null, with the file and the reason in the log, when the file cannot be opened, is larger
    // than its kind's cap, is not a sound file, or is not mono or stereo.
    static std::unique_ptr<ECStreamDecoder> open(const std::string& path);
    virtual ~ECStreamDecoder() = default;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int64_t frames() const { return frames_; }

    // Up to `frames` frames into `out`; 0 at the end of the file, negative on a read error.
    virtual int64_t read(int16_t* out, int64_t frames) = 0;
    // Moves to `frame`, clamped to the file; false when the file refuses.
    virtual bool seek(int64_t frame) = 0;

protected:
    // Checks and stores the header's values; answers why they are refused, or "".
    std::string setFormat(int64_t channels, int64_t rate, int64_t frames);

private:
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
};
