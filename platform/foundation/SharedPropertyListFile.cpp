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
    FileLock(const std::string& path, int operation, const std::string& logTag)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            lmLog("%s: cannot open the lock %s: %s", logTag.c_str(), lmLoggablePath(path).c_str(), std::strerror(errno));
            return;
        }
        int result;
        while ((result = ::flock(fd_, operation)) != 0 && errno == EINTR) {}
        if (result != 0) {
            lmLog("%s: cannot lock %s: %s", logTag.c_str(), lmLoggablePath(path).c_str(), std::strerror(errno));
            ::close(std::exchange(fd_, -1));
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace

SharedPropertyListFile::SharedPropertyListFile(std::string path, std::string logTag)
    : path_(std::move(path)), logTag_(std::move(logTag))
{
}

std::optional<PropertyValue::Dictionary> SharedPropertyListFile::read() const
{
    // Nothing to lock yet, and perhaps no folder to hold the lock file.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0 && errno == ENOENT)
        return PropertyValue::Dictionary{};
    {
        FileLock lock(path_ + ".lock", LOCK_SH, logTag_);
        if (!lock.held())
            return std::nullopt;
        StoredDictionary stored = readStoredDictionary(path_);
        if (stored.state == StoredDictionary::State::Read)
            return std::move(stored.entries);
    }
    // Only the exclusive lock may move a damaged file aside; another process may have mended or
    // moved it in between, which the second read sees.
    FileLock lock(path_ + ".lock", LOCK_EX, logTag_);
    if (!lock.held())
        return std::nullopt;
    return loadStoredDictionary(path_, logTag_);
}

bool SharedPropertyListFile::update(const Change& change) const
{
    FileLock lock(path_ + ".lock", LOCK_EX, logTag_);
    if (!lock.held())
        return false;
    std::optional<PropertyValue::Dictionary> entries = loadStoredDictionary(path_, logTag_);
    if (!entries)
        return false;
    const PropertyValue::Dictionary before = *entries;
    if (!change(*entries))
        return false;
    return *entries == before || writePropertyListFile(PropertyValue(std::move(*entries)), path_);
}
