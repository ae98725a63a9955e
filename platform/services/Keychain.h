#pragma once
// The keychain group that the maker's programs share: small string and number values, kept per
// service in one property-list file per access group, in the "Keychains" folder of the folder the
// maker's programs share (`sharedDataDirectory`), so each program sees the others' values. A change
// makes the folder owner-only (0700) and so is the file (0600); a read makes and changes nothing,
// so a store in a folder the user may not write is still read. Every change holds an exclusive
// lock (flock on a lock file beside the store) and replaces the file atomically, and a read holds
// a shared one where it can, so several processes may use one group at once.
// Safe from any thread.

#include "foundation/PropertyValue.h"

#include <functional>
#include <optional>
#include <string>

class Keychain {
public:
    // `accessGroup` names the file, so it must be a plain name ([A-Za-z0-9._-], not starting
    // with "."); anything else is an assertion failure.
    Keychain(std::string service, std::string accessGroup);

    // The stored value, or none when absent or when the store cannot be read (logged).
    std::optional<PropertyValue> objectForKey(const std::string& key) const;

    // Each answers whether the change was written; failures are logged.
    bool setBool(const std::string& key, bool value);
    bool setInteger(const std::string& key, int64_t value);
    bool setDouble(const std::string& key, double value);
    bool setString(const std::string& key, const std::string& value);
    bool removeObjectForKey(const std::string& key);

    // Reads, changes and writes one value under the exclusive lock, so that processes changing
    // the same value at once lose none of each other's changes (a counter: old + 1). `change`
    // gets the current value (none when absent) and answers the new one (none removes it); it
    // must answer a string, a number or a bool. A store file that cannot be read or parsed is
    // left as it is and nothing is written.
    using Change = std::function<std::optional<PropertyValue>(const std::optional<PropertyValue>& current)>;
    bool update(const std::string& key, const Change& change);

    // The folder and the store file, under the shared folder of the moment.
    static std::string folderPath();
    std::string filePath() const;

private:
    std::string service_;
    std::string accessGroup_;
};
