#include "SharedPropertyListFile.h"

#include "Log.h"
#include "PropertyList.h"
#include "StoredPropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An flock held on the lock file for one operation. The lock file is never removed: a process
// holding a lock on a removed file would not exclude the next one.
class FileLock {
public:
    FileLock(const std::string& path, int operation)
    {
        // Read access is enough for flock, and opens a lock file that is already there in a folder
        // the user may not write. Without O_NONBLOCK a FIFO in its place would hold the open for ever.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        const int openError = errno;
        // A symbolic link (ELOOP), folder, FIFO or device is no lock file of ours.
        struct stat info {};
        notRegular_ = fd_ < 0 ? openError == ELOOP || openError == EISDIR
                              : ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode);
        if (notRegular_)
            problem_ = "the lock " + lmLoggablePath(path) + " is not a regular file";
        else if (fd_ < 0)
            problem_ = "cannot open the lock " + lmLoggablePath(path) + ": " + std::strerror(openError);
        if (!problem_.empty()) {
            release();
            return;
        }
        int result;
        while ((result = ::flock(fd_, operation)) != 0 && errno == EINTR) {}
        if (result != 0) {
            problem_ = "cannot lock " + lmLoggablePath(path) + ": " + std::strerror(errno);
            release();
        }
    }
    ~FileLock() { release(); }  // closing releases the lock
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Why the lock is not held.
    const std::string& problem() const { return problem_; }
    // Whether something other than a lock file stands at its name, which only a person can mend.
    bool notRegular() const { return notRegular_; }

private:
    void release()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

    int fd_ = -1;
    std::string problem_;
    bool notRegular_ = false;
};

} // namespace

SharedPropertyListFile::SharedPropertyListFile(std::string path, std::string logTag)
    : path_(std::move(path)), logTag_(std::move(logTag))
{
}

std::optional<PropertyValue::Dictionary> SharedPropertyListFile::read() const
{
    StoredDictionary stored;
    {
        // Where the lock cannot be had (a folder the user may not write, or none yet) the file is
        // read all the same: saves replace it whole, so no read sees half of one.
        const FileLock shared(path_ + ".lock", LOCK_SH);
        if (shared.notRegular())
            lmLog("%s: reading %s without a lock: %s", logTag_.c_str(), lmLoggablePath(path_).c_str(),
                  shared.problem().c_str());
        stored = readStoredDictionary(path_);
    }
    if (stored.state == StoredDictionary::State::Read)
        return std::move(stored.entries);
    // Only the exclusive lock may move a damaged file aside; another process may have mended or
    // moved it in between, which the second read sees.
    const FileLock exclusive(path_ + ".lock", LOCK_EX);
    if (!exclusive.held()) {
        lmLog("%s: cannot use %s (%s) and %s; nothing is saved over it", logTag_.c_str(), lmLoggablePath(path_).c_str(),
              stored.reason.c_str(), exclusive.problem().c_str());
        return std::nullopt;
    }
    return loadStoredDictionary(path_, logTag_);
}

bool SharedPropertyListFile::update(const Change& change) const
{
    const FileLock exclusive(path_ + ".lock", LOCK_EX);
    if (!exclusive.held()) {
        lmLog("%s: cannot save %s: %s", logTag_.c_str(), lmLoggablePath(path_).c_str(), exclusive.problem().c_str());
        return false;
    }
    std::optional<PropertyValue::Dictionary> entries = loadStoredDictionary(path_, logTag_);
    if (!entries)
        return false;
    const PropertyValue::Dictionary before = *entries;
    if (!change(*entries))
        return false;
    return *entries == before || writePropertyListFile(PropertyValue(std::move(*entries)), path_);
}
