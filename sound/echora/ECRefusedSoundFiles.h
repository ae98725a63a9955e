#pragma once
// The sound files an engine's reader refused, each as it stood on disk then (device, inode, size,
// modification and change times; a missing file stands as missing). Asking for one again answers
// at once, without reading the file or logging its refusal again, until it changes: a file put
// right, or one that appears, is read anew. One stat a call costs microseconds; a file refused
// only at its end would cost as long as reading it whole. A read that the system failed (no
// descriptor or memory left, an I/O error, a permission) is no refusal of the file: the next call
// reads it again. Thread-safe; files are read outside its lock.
#include "echora/ECSoundFileReader.h"
#include "LMMutex.h"

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

class ECRefusedSoundFiles {
public:
    // Reads a file; when it gives nothing, it says who failed it through its argument.
    using Reader = std::function<std::optional<ECSoundFileData>(ECSoundFileFailure* failure)>;

    // Answers what `read` takes from the file at `path`. It is not called for a file refused
    // before and unchanged since; that answers nothing. A refusal is remembered when the file
    // caused it, or when the file is missing.
    std::optional<ECSoundFileData> readUnlessRefused(const std::string& path, const Reader& read);

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        time_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        time_t changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& path);

    LMMutex mutex_;
    std::unordered_map<std::string, std::optional<Stamp>> refused_ LM_GUARDED_BY(mutex_);
};
