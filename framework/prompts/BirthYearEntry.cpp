/*
 * Keeps the keypad state and the age rule. press fills the leftmost empty position, or clears the
 * rightmost filled one on delete. year() reads the four digits as a number once all are entered.
 * judgeBirthYear compares year numbers only, and gregorianYear supplies the current local year.
 */
#include "BirthYearEntry.h"

#include <ctime>

BirthYearEntry::Press BirthYearEntry::press(int64_t tag)
{
    if (tag == kDeleteTag) {
        // Delete walks from the right: with "1" and "9" entered, it clears the "9".
        for (auto position = positions_.rbegin(); position != positions_.rend(); ++position) {
            if (!position->empty()) {
                position->clear();
                return Press::Changed;
            }
        }
        return Press::Ignored;
    }
    if (tag < 0 || tag > 9)
        return Press::Ignored;
    for (std::string& position : positions_) {
        if (position.empty()) {
            position = std::to_string(tag);
            // Filling the fourth position reports Completed; any digit pressed after that returns
            // Ignored.
            return isComplete() ? Press::Completed : Press::Changed;
        }
    }
    return Press::Ignored;
}

int BirthYearEntry::year() const
{
    if (!isComplete())
        return -1;
    int year = 0;
    for (const std::string& digit : positions_)
        year = year * 10 + (digit.front() - '0');
    return year;
}

BirthYearVerdict judgeBirthYear(int year, int currentYear)
{
    if (year <= kLatestRejectedBirthYear)
        return BirthYearVerdict::TooEarly;
    // A year 13 years before currentYear is TooYoung, and one 14 years before is OldEnough.
    if (year > currentYear || currentYear - year < kParentalGateMinimumAge)
        return BirthYearVerdict::TooYoung;
    return BirthYearVerdict::OldEnough;
}

int gregorianYear(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r is the reentrant POSIX form, and tm_year counts from 1900.
    localtime_r(&seconds, &local);
    return local.tm_year + 1900;
}
