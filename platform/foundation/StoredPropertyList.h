#pragma once
// Reading back a property-list dictionary saved for a later run: the user defaults, the keychain
// group's store, the scheduled reminders, the activated remote configuration. A damaged file, or
// one too large to read or too large once read, must neither stop the program nor be lost: it is
// moved aside, kept beside the original as "<name>.corrupt-<UTC date and time>" for whoever wants
// to look at it, with one line in the log, and the program goes on with an empty dictionary, which
// it saves again. A file that cannot be read at all (no permission, no descriptor left, not a
// regular file) may still be good: it stays where it is, and its owner must not write over it.

#include "PropertyValue.h"

#include <optional>
#include <string>

struct StoredDictionary {
    enum class State { Read, Damaged, Unreadable };
    State state = State::Read;
    PropertyValue::Dictionary entries;  // Read: what the file holds, empty when there is no file
    std::string reason;  // Damaged, Unreadable: why
};

// Reads and changes nothing; a missing file reads as an empty dictionary.
StoredDictionary readStoredDictionary(const std::string& path);

// Reads as above and moves a damaged file aside, answering an empty dictionary for it. None when
// the file cannot be read or moved aside: the caller then leaves it alone. Log lines begin with
// `logTag`. Callers that share the file with other processes hold its exclusive lock.
std::optional<PropertyValue::Dictionary> loadStoredDictionary(const std::string& path, const std::string& logTag);
