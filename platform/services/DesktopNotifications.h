#pragma once
// Shows a notification through the desktop's notification service: the Notify call of
// org.freedesktop.Notifications on the user's session bus ($DBUS_SESSION_BUS_ADDRESS, else the
// bus in $XDG_RUNTIME_DIR). One short-lived connection per call; blocks for at most
// kCallTimeoutSeconds. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

struct DesktopNotification {
    std::string appName;  // the program's title, as the desktop lists it
    std::string summary;
    std::string body;  // plain text; sent escaped, as the service may read markup
};

// The id the service gave the notification, or none with the reason (no session bus, no service
// owning the name, an error answer) when `reason` is given.
std::optional<uint32_t> showDesktopNotification(const DesktopNotification& notification, std::string* reason = nullptr);

// The body as the service reads it: malformed UTF-8 replaced, and "&", "<", ">" as entities.
std::string desktopNotificationBodyText(const std::string& text);

inline constexpr const char* kDesktopNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kDesktopNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kDesktopNotificationsInterface = "org.freedesktop.Notifications";
inline constexpr double kDesktopNotificationsCallTimeoutSeconds = 5;
