/*
 * Runs the reminder helper as one shared object. Launch and activation clear the icon badge, and
 * activation also cancels pending reminders. localNotificationSetup schedules one reminder for
 * each pair of a remote day and a host message. Day texts become fire dates through
 * fireDateForDay, which refuses offsets beyond the platform's date range instead of overflowing.
 * Whether reminders are on, and on which days, comes from PlovioManager; the host's own days
 * argument is not read.
 */
#include "qvLocalNotificationHelper.h"

#include "PlovioManager.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/WallClock.h"

#include <algorithm>

namespace {

// constinit makes the holder constant-initialised, so it is ready before any dynamic static
// initialisation that might call sharedInstance.
constinit LMSingleton<qvLocalNotificationHelper> gShared;

// The span of the platform's dates in whole days: no offset within it overflows 64 bits or
// leaves a date that can be stored.
constexpr int64_t kLongestDayOffset =
    static_cast<int64_t>((kPropertyDateEnd - kPropertyDateFirst) / qvLocalNotificationHelper::kSecondsPerDay);

// Fires once, in the default time zone.
LocalNotification reminder(double fireDate, std::size_t index, const std::string& text)
{
    LocalNotification notification;
    notification.fireDate = fireDate;
    // The index is zero-based. With kFirstBadgedReminder at 2, reminders 0 and 1 carry no badge,
    // and reminder 2 (the third) sets the badge to 1.
    notification.applicationIconBadgeNumber = index >= qvLocalNotificationHelper::kFirstBadgedReminder ? 1 : 0;
    notification.alertBody = text;
    return notification;
}

} // namespace

qvLocalNotificationHelper& qvLocalNotificationHelper::sharedInstance()
{
    return *gShared.instance([] { return LMRef<qvLocalNotificationHelper>::adopt(new qvLocalNotificationHelper); });
}

qvLocalNotificationHelper::qvLocalNotificationHelper()
{
    gShared.refuseSecond();
}

void qvLocalNotificationHelper::appDidFinishLaunching(Application& application, const PropertyValue::Dictionary&)
{
    if (PlovioManager::shared()->shouldRegisterForNotifications())
        registerForNotifications();
    application.setApplicationIconBadgeNumber(0);
}

void qvLocalNotificationHelper::registerForNotifications()
{
    LocalNotificationCenter::shared().registerUserNotificationSettings(kRegisteredTypes);
}

void qvLocalNotificationHelper::recievedLocalNotificationSetup(Application& application, const LocalNotification&)
{
    application.setApplicationIconBadgeNumber(0);
}

void qvLocalNotificationHelper::appBecameActiveNotificationSetup(Application&)
{
    Application::sharedApplication().setApplicationIconBadgeNumber(0);
    LocalNotificationCenter::shared().cancelAllLocalNotifications();
}

std::optional<double> qvLocalNotificationHelper::fireDateForDay(double now, const std::string& dayText)
{
    // Text with no leading whole number gives day 0, so that reminder fires at now.
    const int64_t day = PropertyValue(dayText).integerValue();
    // Bounding the day by kLongestDayOffset keeps day * 86400 within int64 and the result within
    // the storable dates. If the range spans D whole days, day D is accepted and day D + 1 is
    // refused.
    if (day < -kLongestDayOffset || day > kLongestDayOffset)
        return std::nullopt;
    return now + static_cast<double>(day * static_cast<int64_t>(kSecondsPerDay));
}

void qvLocalNotificationHelper::localNotificationSetup(Application&, const std::vector<std::string>&,
                                                       const std::vector<std::string>& messages)
{
    PlovioManager& manager = *PlovioManager::shared();
    if (!manager.shouldEnableNotifications()) {
        lmLog("Notifications disabled");
        return;
    }
    const std::vector<std::string> days = manager.dayOneNotificationsEnabled();
    lmLog("** Local notification Setup start **");
    const double now = WallClock::date();
    // Only pairs present in both lists are scheduled: 5 remote days and 3 messages give 3
    // reminders.
    const std::size_t count = std::min(days.size(), messages.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<double> fireDate = fireDateForDay(now, days[i]);
        if (!fireDate) {
            // An out-of-range day skips only that reminder. Later reminders are still scheduled,
            // and each one's badge still follows its original index.
            lmLog("qvLocalNotificationHelper: the day of reminder %zu is out of range; not scheduled", i + 1);
            continue;
        }
        LocalNotificationCenter::shared().scheduleLocalNotification(reminder(*fireDate, i, messages[i]));
    }
    lmLog("** Local notification Setup finished **");
}
