#pragma once
// A reminder the program schedules for later, and the platform's numbers that go with it.

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <string>

// The platform's numbering.
enum class NotificationAuthorizationStatus : int32_t { NotDetermined = 0, Denied = 1, Authorized = 2 };

// Bits of the kinds of alert a program asks to use.
enum NotificationTypes : uint32_t { kNotificationTypeBadge = 1, kNotificationTypeSound = 2, kNotificationTypeAlert = 4 };

// How often a notification repeats (a calendar unit); None fires once.
enum class NotificationRepeat : int64_t { None = 0, Minute, Hour, Day, Week, Month, Year };

struct LocalNotification {
    double fireDate = 0;  // seconds since 1970-01-01 00:00:00 UTC
    std::string timeZone;  // empty: the default time zone
    NotificationRepeat repeatInterval = NotificationRepeat::None;
    std::string alertBody;
    std::string alertAction;  // the title of the open action; empty: the system's
    std::string soundName;  // empty: silent
    int64_t applicationIconBadgeNumber = 0;
    PropertyValue::Dictionary userInfo;

    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

// Moves a repeating notification that is due at `now` to its first date after `now` in its repeat
// steps, taken in the local calendar (a day stays a calendar day across a daylight-saving change,
// a month keeps its day number, overflowing into the next month as the calendar does), found in
// a few steps however old the date. One not yet due keeps its date. False for one that fires
// once, or whose next date the calendar cannot hold: it is done.
bool moveToNextRepeat(LocalNotification& notification, double now);
