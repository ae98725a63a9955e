#pragma once
// A sound file opened for reading with libsndfile, shared by every reader that uses it.
// Ogg never reaches libsndfile: in this process its Vorbis calls bind to Tremor's same-named
// functions (they misbehave and leak), so Ogg is left to the Tremor decoder.
#include <sndfile.h>

#include <cstddef>
#include <string>

class ECSndFile {
public:
    // Opens the file through the checked opener; `handle` is null when it cannot be opened, holds
    // more than `maxBytes`, or libsndfile refuses it, and when it starts with an Ogg page ("OggS").
    // The check reads the same open file that libsndfile then reads, so a file swapped in between
    // cannot slip past it. The cap bounds the time a file may take; what its samples may take
    // is bounded by each reader, so a file that grows while open is no threat.
    ECSndFile(const std::string& path, size_t maxBytes);
    ~ECSndFile();
    ECSndFile(const ECSndFile&) = delete;
    ECSndFile& operator=(const ECSndFile&) = delete;

    SNDFILE* handle() const { return handle_; }
    const SF_INFO& info() const { return info_; }
    // libsndfile's error number for a file that did not open (SF_ERR_UNRECOGNISED_FORMAT for Ogg).
    int openError() const { return openError_; }
    // Why the file did not open, for the log line of its refusal.
    const std::string& openFailure() const { return openFailure_; }
    bool holdsOgg() const { return holdsOgg_; }
    // Whether the open or the last read failed (no such file, no descriptor or memory left, an
    // I/O error, a permission) rather than the file being refused for what it holds, its size or
    // its type: the same file may be read later.
    bool failedBySystem() const;

private:
    int descriptor_ = -1;
    SNDFILE* handle_ = nullptr;
    SF_INFO info_{};
    int openError_ = SF_ERR_NO_ERROR;
    int openerError_ = 0;
    std::string openFailure_;
    bool holdsOgg_ = false;
};
