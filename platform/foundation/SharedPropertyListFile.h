#pragma once
// A property-list dictionary in one file that several processes read and change at once. Every
// change holds an exclusive lock (flock on "<file>.lock" beside it, owner-only), reads what is on
// disk, applies itself to that and replaces the file atomically, so no process loses what another
// wrote. A read holds a shared lock when it can, and reads without one where the lock file cannot
// be made (a folder the user may not write, or none yet) or where something other than a regular
// file stands at its name (logged; a FIFO there never holds the caller up, and changes then fail).
// Safe from any thread.

#include "PropertyValue.h"

#include <functional>
#include <optional>
#include <string>

class SharedPropertyListFile {
public:
    // `logTag` begins the lines logged for this file ("Keychain", "UserDefaults").
    SharedPropertyListFile(std::string path, std::string logTag);

    // The whole dictionary; an absent file is an empty one, and so is a damaged or too large one,
    // which is moved aside first under the exclusive lock (see StoredPropertyList.h). None (logged)
    // when the file is there but cannot be read, or cannot be moved aside.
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
