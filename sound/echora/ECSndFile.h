#pragma once
// A sound file opened for reading with libsndfile, shared by every reader that uses it.
// Ogg never reaches libsndfile: in this process its Vorbis calls bind to Tremor's same-named
// functions (they misbehave and leak), so Ogg is left to the Tremor decoder.
#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>

// The largest sample block one OpenAL upload describes (its sizes are signed 32-bit).
inline constexpr uint64_t kECMaxUploadBytes = 0x7FFFFFFF;

// Bytes of `frames` frames, or nothing when negative or larger than kECMaxUploadBytes; checked
// by division, so no product can wrap.
std::optional<uint64_t> ECUploadBytes(sf_count_t frames, uint64_t bytesPerFrame);

class ECSndFile {
public:
    // Opens the file; `handle` is null when it cannot be opened or libsndfile refuses it, and
    // when it starts with an Ogg page ("OggS"). The check reads the same open file that
    // libsndfile then reads, so a file swapped in between cannot slip past it.
    explicit ECSndFile(const std::string& path);
    ~ECSndFile();
    ECSndFile(const ECSndFile&) = delete;
    ECSndFile& operator=(const ECSndFile&) = delete;

    SNDFILE* handle() const { return handle_; }
    const SF_INFO& info() const { return info_; }
    // libsndfile's error number for a file that did not open (SF_ERR_UNRECOGNISED_FORMAT for Ogg).
    int openError() const { return openError_; }

private:
    int descriptor_ = -1;
    SNDFILE* handle_ = nullptr;
    SF_INFO info_{};
    int openError_ = SF_ERR_NO_ERROR;
};
