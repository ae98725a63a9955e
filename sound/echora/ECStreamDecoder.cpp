/*
 * Two decoders share one interface: one over libsndfile and one over Tremor's Ogg Vorbis reader.
 * Each checks its header through setFormat before it is used. open tries libsndfile first, falls
 * back to the Ogg reader, and logs a refusal only when both fail. Both clamp seeks to the header's
 * frame count, and both count what they read in frames rather than bytes.
 */
#include "echora/ECStreamDecoder.h"

#include "echora/ECOggFile.h"
#include "echora/ECSndFile.h"
#include "Log.h"

#include <algorithm>

namespace {

class ECSndFileStream final : public ECStreamDecoder {
public:
    explicit ECSndFileStream(const std::string& path) : file_(path, kMaxFileBytes) {}

    // Answers why the file cannot be streamed, or "" when it can.
    std::string open()
    {
        if (!file_.handle())
            return file_.openFailure();
        return setFormat(file_.info().channels, file_.info().samplerate, file_.info().frames);
    }

    bool holdsOgg() const { return file_.holdsOgg(); }

    int64_t read(int16_t* out, int64_t frames) override { return sf_readf_short(file_.handle(), out, frames); }

    bool seek(int64_t frame) override
    {
        // Clamping keeps a seek inside the file: frame 10,000 in an 8,000-frame file seeks to
        // 8,000, so the next read returns 0.
        return sf_seek(file_.handle(), std::clamp<int64_t>(frame, 0, this->frames()), SEEK_SET) >= 0;
    }

private:
    ECSndFile file_;
};

class ECOggStream final : public ECStreamDecoder {
public:
    // file_ is declared before vorbis_, so it is fully built before vorbis_ is fetched from it.
    explicit ECOggStream(const std::string& path) : file_(path, kMaxOggFileBytes), vorbis_(file_.vorbis()) {}

    // Answers why the file cannot be streamed, or "" when it can.
    std::string open()
    {
        if (!file_.openFailure().empty())
            return file_.openFailure();
        if (!vorbis_)
            return "not an Ogg Vorbis stream";
        const vorbis_info* info = ov_info(vorbis_, -1);
        if (!info)
            return "an Ogg stream with no Vorbis header";
        return setFormat(info->channels, info->rate, ov_pcm_total(vorbis_, -1));
    }

    int64_t read(int16_t* out, int64_t frames) override
    {
        // Each sample is 16 bits, so a mono frame is 2 bytes and a stereo frame is 4.
        const int64_t frameBytes = int64_t(channels()) * 2;
        char* bytes = reinterpret_cast<char*>(out);
        int64_t filled = 0;
        const int64_t wanted = frames * frameBytes;
        while (filled < wanted) {
            int section = 0;
            // ov_read fills bytes, not frames, and may return fewer than asked, so the loop
            // repeats until the request is met or the stream ends; each request is capped at 64
            // KiB so it fits the int ov_read takes.
            long got = ov_read(vorbis_, bytes + filled, int(std::min<int64_t>(wanted - filled, 1 << 16)), &section);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            filled += got;
        }
        // Bytes become whole frames: 8,192 bytes of stereo are 2,048 frames.
        return filled / frameBytes;
    }

    bool seek(int64_t frame) override { return ov_pcm_seek(vorbis_, std::clamp<int64_t>(frame, 0, frames())) == 0; }

private:
    ECOggFile file_;
    OggVorbis_File* const vorbis_;
};

}  // namespace

std::string ECStreamDecoder::setFormat(int64_t channels, int64_t rate, int64_t frames)
{
    if (channels < 1 || channels > 2)
        return lmFormat("%lld channels, not mono or stereo", static_cast<long long>(channels));
    if (rate < 1 || rate > kMaxRate)
        return lmFormat("a sample rate of %lld Hz", static_cast<long long>(rate));
    if (frames < 0 || frames > kMaxFrames)
        return lmFormat("a length of %lld frames", static_cast<long long>(frames));
    // Nothing is stored unless all three checks pass, so a refused header leaves the zero defaults
    // in place.
    channels_ = int(channels);
    rate_ = int(rate);
    frames_ = frames;
    return {};
}

std::unique_ptr<ECStreamDecoder> ECStreamDecoder::open(const std::string& path)
{
    // libsndfile refuses Ogg before reading it; Tremor then gets its turn.
    auto pcm = std::make_unique<ECSndFileStream>(path);
    std::string reason = pcm->open();
    if (reason.empty())
        return pcm;
    auto ogg = std::make_unique<ECOggStream>(path);
    std::string oggReason = ogg->open();
    if (oggReason.empty())
        return ogg;
    // Tremor's word counts only for what libsndfile left to it.
    lmLog("Echora: cannot stream the sound %s: %s", lmLoggablePath(path).c_str(),
          lmLoggable(pcm->holdsOgg() ? oggReason : reason).c_str());
    return nullptr;
}
