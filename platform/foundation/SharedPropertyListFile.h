#pragma once
// A property-list dictionary in one file that several processes read and change at once. Every
// read holds a shared lock and every change an exclusive one (flock on "<file>.lock" beside it,
// owner-only), and a change reads what is on disk, applies itself to that and replaces the file
// atomically, so no process loses what another wrote. Safe from any thread.

#include "PropertyValue.h"

#include <functional>
#include <optional>
#include <string>

class SharedPropertyListFile {
public:
    // `logTag` begins the lines logged for this file ("Keychain", "UserDefaults").
    SharedPropertyListFile(std::string path, std::string logTag);

    // The whole dictionary; an absent file is an empty one, and so is a damaged one, which is
    // moved aside first (see StoredPropertyList.h). None (logged) when the lock cannot be taken or
    // the file is there but cannot be read.
    std::optional<PropertyValue::Dictionary> read() const;

    // Under the exclusive lock: reads the dictionary as `read` does, lets `change` edit it and,
    // when `change` answers true, writes it back, unless every entry is as it was (a save costs
    // two disk flushes). A file that cannot be read is left as it is and nothing is written.
    // Answers whether the file now holds the change; failures are logged.
    using Change = std::function<bool(PropertyValue::Dictionary& entries)>;
    bool update(const Change& change) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string logTag_;
};
