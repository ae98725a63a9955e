#include "LocalNotification.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

constexpr int64_t kSecondsPerDay = 86'400;
// Beyond this many seconds from 1970 a date converts to no time_t safely; years there are far
// past anything the calendar holds anyway.
constexpr double kLargestRepeatableDate = 0x1p62;

int64_t floorDivide(int64_t value, int64_t divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (month 1 to 12),
// and back: the calendar in whole 400-year eras, which all have the same number of days.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = floorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    int64_t year;
    int64_t month;  // 1 to 12
    int64_t day;
};

CivilDate civilFromDays(int64_t days)
{
    days += 719'468;
    const int64_t era = floorDivide(days, 146'097);
    const int64_t dayOfEra = days - era * 146'097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t month = shiftedMonth + (shiftedMonth < 10 ? 3 : -9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, dayOfYear - (153 * shiftedMonth + 2) / 5 + 1};
}

// A local date and time as seconds counted as if the local calendar were UTC: the repeat steps
// add to this, and the time zone is applied only at the end.
int64_t wallSeconds(const std::tm& local)
{
    return daysFromCivil(local.tm_year + int64_t{1900}, local.tm_mon + 1, local.tm_mday) * kSecondsPerDay +
           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// The moment of a local date and time, resolved as the calendar resolves it (a time a
// daylight-saving change skips moves on); none when the calendar cannot hold it.
std::optional<std::time_t> momentOf(int64_t wall)
{
    const int64_t days = floorDivide(wall, kSecondsPerDay);
    const int64_t second = wall - days * kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    if (date.year - 1900 < INT_MIN || date.year - 1900 > INT_MAX)
        return std::nullopt;
    std::tm local {};
    local.tm_year = static_cast<int>(date.year - 1900);
    local.tm_mon = static_cast<int>(date.month - 1);
    local.tm_mday = static_cast<int>(date.day);
    local.tm_hour = static_cast<int>(second / 3600);
    local.tm_min = static_cast<int>(second / 60 % 60);
    local.tm_sec = static_cast<int>(second % 60);
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    if (moment == static_cast<std::time_t>(-1))
        return std::nullopt;
    return moment;
}

// The local date and time `steps` repeats after `start`, in wall seconds.
int64_t wallAfter(const std::tm& start, NotificationRepeat repeat, int64_t steps)
{
    const int64_t wall = wallSeconds(start);
    const int64_t timeOfMonth = wall - daysFromCivil(start.tm_year + int64_t{1900}, start.tm_mon + 1, 1) * kSecondsPerDay;
    switch (repeat) {
    case NotificationRepeat::None: break;
    case NotificationRepeat::Minute: return wall + steps * 60;
    case NotificationRepeat::Hour: return wall + steps * 3600;
    case NotificationRepeat::Day: return wall + steps * kSecondsPerDay;
    case NotificationRepeat::Week: return wall + steps * 7 * kSecondsPerDay;
    case NotificationRepeat::Month: {
        const int64_t month = (start.tm_year + int64_t{1900}) * 12 + start.tm_mon + steps;
        return daysFromCivil(floorDivide(month, 12), month - floorDivide(month, 12) * 12 + 1, 1) * kSecondsPerDay + timeOfMonth;
    }
    case NotificationRepeat::Year:
        return daysFromCivil(start.tm_year + int64_t{1900} + steps, start.tm_mon + 1, 1) * kSecondsPerDay + timeOfMonth;
    }
    return wall;
}

// A first guess at the number of repeats that leads past `threshold`, within a step or two
// of the answer: the count of whole steps between the two local times.
int64_t estimatedSteps(const std::tm& start, const std::tm& threshold, NotificationRepeat repeat)
{
    const int64_t months = (threshold.tm_year - int64_t{start.tm_year}) * 12 + threshold.tm_mon - start.tm_mon;
    const int64_t elapsed = wallSeconds(threshold) - wallSeconds(start);
    switch (repeat) {
    case NotificationRepeat::None: break;
    case NotificationRepeat::Minute: return floorDivide(elapsed, 60) + 1;
    case NotificationRepeat::Hour: return floorDivide(elapsed, 3600) + 1;
    case NotificationRepeat::Day: return floorDivide(elapsed, kSecondsPerDay) + 1;
    case NotificationRepeat::Week: return floorDivide(elapsed, 7 * kSecondsPerDay) + 1;
    case NotificationRepeat::Month: return months;
    case NotificationRepeat::Year: return floorDivide(months, 12);
    }
    return 1;
}

} // namespace

bool moveToNextRepeat(LocalNotification& notification, double now)
{
    const NotificationRepeat repeat = notification.repeatInterval;
    if (repeat == NotificationRepeat::None || !(std::fabs(notification.fireDate) < kLargestRepeatableDate))
        return false;
    const auto whole = static_cast<std::time_t>(notification.fireDate);
    const double fraction = notification.fireDate - static_cast<double>(whole);
    if (static_cast<double>(whole) + fraction > now)
        return true;
    // The first repeat whose whole seconds lie after this one is the first after `now`.
    const auto threshold = static_cast<std::time_t>(std::floor(now - fraction));
    std::tm start {};
    std::tm thresholdLocal {};
    if (!localtime_r(&whole, &start) || !localtime_r(&threshold, &thresholdLocal))
        return false;
    const auto repeatAt = [&](int64_t steps) { return momentOf(wallAfter(start, repeat, steps)); };
    // Daylight-saving changes and a zone's changes of offset move the answer a few steps from the
    // guess: walk back while the repeat before is still after `now`, then on to the first one.
    int64_t steps = std::max<int64_t>(1, estimatedSteps(start, thresholdLocal, repeat));
    for (; steps > 1; --steps) {
        const std::optional<std::time_t> before = repeatAt(steps - 1);
        if (!before)
            return false;
        if (*before <= threshold)
            break;
    }
    for (;; ++steps) {
        const std::optional<std::time_t> next = repeatAt(steps);
        if (!next)
            return false;
        if (*next > threshold) {
            notification.fireDate = static_cast<double>(*next) + fraction;
            return true;
        }
    }
}
