#include "echora/ECSndFile.h"
#include "foundation/FileSystem.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// libsndfile's error number for an allocation of its own that failed; its header names none.
constexpr int kSndFileMallocFailed = 17;

bool isSystemError(int error)
{
    return error == SF_ERR_SYSTEM || error == kSndFileMallocFailed;
}

bool startsWithOggPage(int descriptor)
{
    char magic[4] = {};
    return ::pread(descriptor, magic, sizeof magic, 0) == sizeof magic && std::memcmp(magic, "OggS", sizeof magic) == 0;
}

}  // namespace

ECSndFile::ECSndFile(const std::string& path, size_t maxBytes)
{
    descriptor_ = openFileForReading(path, &openFailure_, maxBytes);
    if (descriptor_ < 0) {
        openerError_ = errno;
        openError_ = SF_ERR_SYSTEM;
        return;
    }
    if (startsWithOggPage(descriptor_)) {
        openError_ = SF_ERR_UNRECOGNISED_FORMAT;
        openFailure_ = "an Ogg stream, which only the Vorbis decoder reads";
        holdsOgg_ = true;
        return;
    }
    // The descriptor stays ours to close, whether libsndfile opens the file or not.
    handle_ = sf_open_fd(descriptor_, SFM_READ, &info_, SF_FALSE);
    if (!handle_) {
        openError_ = sf_error(nullptr);
        openFailure_ = sf_error_number(openError_);
    }
}

bool ECSndFile::failedBySystem() const
{
    if (descriptor_ < 0)
        return openerError_ != 0;
    return isSystemError(handle_ ? sf_error(handle_) : openError_);
}

ECSndFile::~ECSndFile()
{
    if (handle_)
        sf_close(handle_);
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
