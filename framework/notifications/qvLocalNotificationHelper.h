#pragma once
// Reminders for the host: local notifications a number of days ahead with texts the host gives,
// switched and timed by remote configuration, and the permission request that only the first of
// the maker's apps on a device makes. The host calls it from its application delegate. Main
// thread.

#include "QVExport.h"

#include "LMObject.h"
#include "app/Application.h"
#include "foundation/PropertyValue.h"
#include "services/LocalNotificationCenter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QV_EXPORT qvLocalNotificationHelper : public LMObject {
public:
    // The one helper, made on first use.
    static qvLocalNotificationHelper& sharedInstance();

    // Asks for permission when the facade says this app registers; clears the badge.
    void appDidFinishLaunching(Application& application, const PropertyValue::Dictionary& launchOptions);
    // Asks for badge, sound and alert.
    void registerForNotifications();
    // A reminder was opened: clears the badge.
    void recievedLocalNotificationSetup(Application& application, const LocalNotification& notification);
    // Clears the badge and cancels every reminder still pending.
    void appBecameActiveNotificationSetup(Application& application);
    // Schedules one reminder per text, on the remote list's days (the host's `days` give way to
    // it). Earlier reminders stay.
    void localNotificationSetup(Application& application, const std::vector<std::string>& days,
                                const std::vector<std::string>& messages);

    // The fire date of a reminder `dayText` days after `now` (seconds since 1970): the whole
    // number at the start of the text (none: 0). None when the day lies beyond the dates the
    // platform holds.
    static std::optional<double> fireDateForDay(double now, const std::string& dayText);

    static constexpr double kSecondsPerDay = 86400;
    static constexpr uint32_t kRegisteredTypes = kNotificationTypeBadge | kNotificationTypeSound | kNotificationTypeAlert;
    // Reminders from the third on carry a badge.
    static constexpr std::size_t kFirstBadgedReminder = 2;

protected:
    qvLocalNotificationHelper();
};
