#include "StoredPropertyList.h"

#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

// Names tried for one file in one second, when several runs find it damaged at once; more than
// that means the folder itself is in trouble, and the file stays where it is.
constexpr int kMaxAsideNames = 100;

// "<file>.corrupt-YYYYMMDD-HHMMSS", then with "-1", "-2", ... for the later attempts.
std::string asideName(const std::string& path, const std::string& stamp, int attempt)
{
    std::string name = path + ".corrupt-" + stamp;
    if (attempt > 0)
        name += "-" + std::to_string(attempt);
    return name;
}

std::string utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    return stamp;
}

// Answers the name the file now has, or "" with errno set.
std::string moveAside(const std::string& path)
{
    const std::string stamp = utcStamp();
    for (int attempt = 0; attempt < kMaxAsideNames; ++attempt) {
        const std::string aside = asideName(path, stamp, attempt);
        if (renameWithoutReplacing(path, aside))
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

StoredDictionary readStoredDictionary(const std::string& path)
{
    StoredDictionary stored;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return stored;
    // Too large is as bad as damaged: kept where it is, it would stop every later save.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) > kMaxPropertyListFileBytes) {
        stored.state = StoredDictionary::State::Damaged;
        stored.reason = "larger than " + std::to_string(kMaxPropertyListFileBytes) + " bytes";
        return stored;
    }
    std::string bytes;
    if (!readWholeFile(path, bytes, &stored.reason, kMaxPropertyListFileBytes)) {
        stored.state = StoredDictionary::State::Unreadable;
        return stored;
    }
    std::optional<PropertyValue> value = parsePropertyList(bytes, &stored.reason);
    if (value && value->dictionary()) {
        stored.entries = std::move(*value->dictionary());
        return stored;
    }
    stored.state = StoredDictionary::State::Damaged;
    if (value)
        stored.reason = "not a dictionary";
    return stored;
}

std::optional<PropertyValue::Dictionary> loadStoredDictionary(const std::string& path, const std::string& logTag)
{
    StoredDictionary stored = readStoredDictionary(path);
    switch (stored.state) {
    case StoredDictionary::State::Read: return std::move(stored.entries);
    case StoredDictionary::State::Unreadable:
        lmLog("%s: cannot read %s (%s); keeping it, nothing is saved over it", logTag.c_str(), lmLoggablePath(path).c_str(),
              stored.reason.c_str());
        return std::nullopt;
    case StoredDictionary::State::Damaged: break;
    }
    const std::string aside = moveAside(path);
    if (aside.empty()) {
        lmLog("%s: %s cannot be used (%s) and cannot be moved aside (%s); nothing is saved over it", logTag.c_str(),
              lmLoggablePath(path).c_str(), stored.reason.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    lmLog("%s: %s cannot be used (%s); moved aside to %s, starting empty", logTag.c_str(), lmLoggablePath(path).c_str(),
          stored.reason.c_str(), lmLoggablePath(aside).c_str());
    return PropertyValue::Dictionary{};
}
