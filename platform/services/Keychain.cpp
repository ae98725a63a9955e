#include "Keychain.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An flock held on the store's lock file for one operation. The lock file is never removed:
// a process holding a lock on a removed file would not exclude the next one.
class StoreLock {
public:
    StoreLock(const std::string& path, int operation)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            lmLog("Keychain: cannot open the lock %s: %s", path.c_str(), std::strerror(errno));
            return;
        }
        int result;
        while ((result = ::flock(fd_, operation)) != 0 && errno == EINTR) {}
        if (result != 0) {
            lmLog("Keychain: cannot lock %s: %s", path.c_str(), std::strerror(errno));
            ::close(std::exchange(fd_, -1));
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool isStorable(const PropertyValue& value)
{
    using Type = PropertyValue::Type;
    const Type type = value.type();
    return type == Type::String || type == Type::Integer || type == Type::Real || type == Type::Bool;
}

// The whole store; an absent file is an empty store. None (logged) when the file is there but
// cannot be read or is not a dictionary.
std::optional<PropertyValue::Dictionary> readStore(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return PropertyValue::Dictionary{};
    std::string reason;
    std::optional<PropertyValue> stored = readPropertyListFile(path, &reason);
    if (stored && stored->dictionary())
        return std::move(*stored->dictionary());
    lmLog("Keychain: %s is unreadable (%s); left as it is", path.c_str(), stored ? "not a dictionary" : reason.c_str());
    return std::nullopt;
}

bool isPlainName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (const unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

bool makeOwnerOnlyFolder(const std::string& folder)
{
    if (!makeDirectories(folder))
        return false;
    if (::chmod(folder.c_str(), 0700) != 0) {
        lmLog("Keychain: cannot make %s owner-only: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

Keychain::Keychain(std::string service, std::string accessGroup)
    : service_(std::move(service)), accessGroup_(std::move(accessGroup))
{
    LMAssert(isPlainName(accessGroup_), "Keychain access group must be a plain name: %s",
             accessGroup_.c_str());
}

std::string Keychain::folderPath()
{
    return sharedDataDirectory() + "/Keychains";
}

std::string Keychain::filePath() const
{
    return folderPath() + "/" + accessGroup_ + ".plist";
}

std::optional<PropertyValue> Keychain::objectForKey(const std::string& key) const
{
    if (!makeOwnerOnlyFolder(folderPath()))
        return std::nullopt;
    const std::string path = filePath();
    StoreLock lock(path + ".lock", LOCK_SH);
    if (!lock.held())
        return std::nullopt;
    std::optional<PropertyValue::Dictionary> store = readStore(path);
    if (!store)
        return std::nullopt;
    const auto entries = store->find(service_);
    const PropertyValue* value = entries != store->end() ? entries->second.find(key) : nullptr;
    return value ? std::optional<PropertyValue>(*value) : std::nullopt;
}

bool Keychain::update(const std::string& key, const Change& change)
{
    if (!makeOwnerOnlyFolder(folderPath()))
        return false;
    const std::string path = filePath();
    StoreLock lock(path + ".lock", LOCK_EX);
    if (!lock.held())
        return false;
    std::optional<PropertyValue::Dictionary> store = readStore(path);
    if (!store)
        return false;
    PropertyValue& entries = (*store)[service_];
    if (!entries.dictionary())
        entries = PropertyValue::Dictionary{};
    PropertyValue::Dictionary& values = *entries.dictionary();
    const auto found = values.find(key);
    std::optional<PropertyValue> next = change(found == values.end() ? std::nullopt : std::optional(found->second));
    if (next && !isStorable(*next)) {
        lmLog("Keychain: %s must be a string, a number or a bool; not written", key.c_str());
        return false;
    }
    if (next)
        values[key] = std::move(*next);
    else
        values.erase(key);
    return writePropertyListFile(PropertyValue(std::move(*store)), path);
}

bool Keychain::setBool(const std::string& key, bool value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setInteger(const std::string& key, int64_t value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setDouble(const std::string& key, double value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setString(const std::string& key, const std::string& value)
{
    return update(key, [&value](const auto&) { return PropertyValue(value); });
}

bool Keychain::removeObjectForKey(const std::string& key)
{
    return update(key, [](const auto&) { return std::optional<PropertyValue>(); });
}
