#pragma once
// The file that keeps the program's reminders and the user's answer about them across runs: a
// property list, "LocalNotifications.plist" in the user's data folder, replaced atomically.

#include "services/LocalNotification.h"

#include <optional>
#include <string>
#include <vector>

struct LocalNotificationState {
    std::vector<LocalNotification> scheduled;  // in the order scheduled
    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::NotDetermined;
    uint32_t registeredTypes = 0;

    friend bool operator==(const LocalNotificationState&, const LocalNotificationState&) = default;
};

// In the user's data folder of the moment.
std::string localNotificationStorePath();

// An absent file is a fresh state, and so is a damaged one, which is moved aside (see
// StoredPropertyList.h). None (logged) when the file is there but cannot be read; entries that are
// not dictionaries are skipped with a line in the log, missing fields take their defaults.
std::optional<LocalNotificationState> readLocalNotificationState(const std::string& path);

// Creates the folder when needed. Failures are logged.
[[nodiscard]] bool writeLocalNotificationState(const LocalNotificationState& state, const std::string& path);
