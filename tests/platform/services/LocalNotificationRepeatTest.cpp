#include "services/LocalNotification.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <optional>

namespace {

// Seconds since 1970 (UTC) of the dates named in the comments, worked out by hand.
constexpr double kNow = 1'800'000'000;  // 2027-01-15 08:00:00
constexpr double kSummerNow = 1'814'400'000;  // 2027-07-01 00:00:00

// The local calendar of the test, set through TZ (POSIX rules, so no zone files are needed).
class LocalCalendar {
public:
    explicit LocalCalendar(const char* zone)
    {
        environment_.emplace().set("TZ", zone);
        ::tzset();
    }
    ~LocalCalendar()
    {
        environment_.reset();
        ::tzset();
    }

private:
    std::optional<ScopedEnvironment> environment_;
};

struct RepeatCase {
    const char* what;
    const char* zone;
    NotificationRepeat repeat;
    double fireDate;
    double now;
    double expected;
};

// Each repeat steps in the local calendar from its first date to the first one after `now`,
// from 1970 and from year 1 alike, at once.
const RepeatCase kCases[] = {
    {"minute from 1970-01-01 00:00:30.25", "UTC0", NotificationRepeat::Minute, 30.25, kNow, kNow + 30.25},
    {"hour from 1970-01-01 00:00:30", "UTC0", NotificationRepeat::Hour, 30, kNow, kNow + 30},
    {"day from 1970-01-01 00:00:30", "UTC0", NotificationRepeat::Day, 30, kNow, 1'800'057'630},  // 2027-01-16
    {"week from Thursday 1970-01-01", "UTC0", NotificationRepeat::Week, 30, kNow, 1'800'489'630},  // Thursday 2027-01-21
    // 31 January: each month's day 31, or the days after a shorter month's end.
    {"month from 1970-01-31", "UTC0", NotificationRepeat::Month, 2'592'030, kNow, 1'801'353'630},  // 2027-01-31
    // 29 February: 1 March in a common year.
    {"year from 1972-02-29 12:00", "UTC0", NotificationRepeat::Year, 68'212'800, kNow, 1'803'902'400},  // 2027-03-01
    {"minute from 0001-01-01 00:00:30", "UTC0", NotificationRepeat::Minute, -62'135'596'770, kNow, kNow + 30},
    {"day from 0001-01-01 00:00:30", "UTC0", NotificationRepeat::Day, -62'135'596'770, kNow, 1'800'057'630},
    {"month from 0001-01-31", "UTC0", NotificationRepeat::Month, -62'133'004'770, kNow, 1'801'353'630},
    {"year from 0004-02-29 12:00", "UTC0", NotificationRepeat::Year, -62'035'848'000, kNow, 1'803'902'400},
    // 09:00 in winter and in summer time alike: 08:00 and 07:00 UTC.
    {"day from 1970-01-01 09:00 CET", "CET-1CEST,M3.5.0,M10.5.0/3", NotificationRepeat::Day, 28'800, kSummerNow,
     1'814'425'200},
    {"day from 0001-01-01 09:00 CET", "CET-1CEST,M3.5.0,M10.5.0/3", NotificationRepeat::Day, -62'135'568'000,
     kSummerNow, 1'814'425'200},
    // Exactly on a repeat is not after it: the first guess of a month or a year's steps lands there.
    {"hour due exactly now", "UTC0", NotificationRepeat::Hour, kNow - 7200, kNow, kNow + 3600},
    {"month first due now", "UTC0", NotificationRepeat::Month, kNow, kNow, 1'802'678'400},  // 2027-02-15 08:00
    {"month from a month ago", "UTC0", NotificationRepeat::Month, 1'797'321'600, kNow, 1'802'678'400},  // from 2026-12-15
    {"year from a year ago", "UTC0", NotificationRepeat::Year, 1'768'464'000, kNow, 1'831'536'000},  // 2026-01-15 to 2028-01-15
};

TEST(LocalNotificationRepeatTest, TheNextDateIsTheFirstRepeatAfterNow)
{
    for (const RepeatCase& c : kCases) {
        SCOPED_TRACE(c.what);
        LocalCalendar calendar(c.zone);
        LocalNotification notification;
        notification.fireDate = c.fireDate;
        notification.repeatInterval = c.repeat;
        ASSERT_TRUE(moveToNextRepeat(notification, c.now));
        EXPECT_EQ(notification.fireDate, c.expected);
    }
}

TEST(LocalNotificationRepeatTest, OnceOnlyAndUnrepeatableDatesAreDoneAndOnesNotDueStay)
{
    LocalCalendar calendar("UTC0");
    LocalNotification once;
    once.fireDate = kNow - 1;
    EXPECT_FALSE(moveToNextRepeat(once, kNow));

    LocalNotification later;
    later.fireDate = kNow + 10;
    later.repeatInterval = NotificationRepeat::Day;
    EXPECT_TRUE(moveToNextRepeat(later, kNow));
    EXPECT_EQ(later.fireDate, kNow + 10);

    for (double date : {-1e300, -std::numeric_limits<double>::infinity(), -1e18}) {
        SCOPED_TRACE(date);
        LocalNotification ancient;
        ancient.fireDate = date;
        ancient.repeatInterval = NotificationRepeat::Minute;
        EXPECT_FALSE(moveToNextRepeat(ancient, kNow));
    }
}

} // namespace
