#include "echora/ECRefusedSoundFiles.h"

std::optional<ECRefusedSoundFiles::Stamp> ECRefusedSoundFiles::stampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                 info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

std::optional<ECSoundFileData> ECRefusedSoundFiles::readUnlessRefused(const std::string& path, const Reader& read)
{
    // Taken before the read: a file changed while read is read again the next time.
    const std::optional<Stamp> now = stampOf(path);
    {
        LMLockGuard lock(mutex_);
        if (const auto found = refused_.find(path); found != refused_.end() && found->second == now)
            return std::nullopt;
    }
    ECSoundFileFailure failure = ECSoundFileFailure::TheFile;
    std::optional<ECSoundFileData> taken = read(&failure);
    LMLockGuard lock(mutex_);
    // A missing file changes its stamp by appearing, whoever failed the read.
    if (!taken && (failure == ECSoundFileFailure::TheFile || !now))
        refused_[path] = now;
    else
        refused_.erase(path);
    return taken;
}
