#pragma once
// How many of the maker's apps on this device have registered for notifications: a plain integer
// in the shared keychain group, which the maker's apps may change at the same time.

#include "QVExport.h"

#include "services/Keychain.h"

#include <cstdint>
#include <optional>

inline constexpr const char* kNumberOfAppsRegisteredKey = "kNumberOfAppsRegistered_Prod";

// The count, or none when it is absent, not a number or unreadable.
QV_EXPORT std::optional<int64_t> registeredAppCount(const Keychain& keychain);

// Adds one under the keychain's exclusive lock, so that apps counting at once lose no step. The
// count stops at the largest integer; a stored value that is no number starts again at 1.
// Answers whether the count was written.
QV_EXPORT bool incrementRegisteredAppCount(Keychain& keychain);
