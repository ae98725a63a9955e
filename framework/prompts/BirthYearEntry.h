#pragma once
// The parental gate's year of birth: four digit positions filled from a keypad, and the rule that
// judges the year against the current one.

#include "QVExport.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

class QV_EXPORT BirthYearEntry {
public:
    enum class Press {
        Ignored,    // nothing changed (all full, all empty, or no key of the keypad)
        Changed,    // a position was filled or cleared
        Completed,  // the fourth position was filled: the year is ready to judge
    };

    // A keypad key: its tag is its digit 0 to 9, or kDeleteTag. Other tags are no keys.
    Press press(int64_t tag);
    void clear() { positions_ = {}; }

    // "" or one digit, left to right.
    const std::string& position(size_t index) const { return positions_.at(index); }
    bool isComplete() const { return !positions_.back().empty(); }
    // The four digits read as a number; -1 until all four are entered.
    int year() const;

    static constexpr int64_t kDeleteTag = -99;
    static constexpr size_t kPositions = 4;

private:
    std::array<std::string, kPositions> positions_;
};

enum class BirthYearVerdict {
    TooEarly,    // 1914 or before
    TooYoung,    // under 14 by the plain difference of years, or a year still to come
    OldEnough,
};

// The gate's rule: birthdays are not considered, only the difference of the year numbers.
QV_EXPORT BirthYearVerdict judgeBirthYear(int year, int currentYear);

// The Gregorian year of `when` in the local time zone.
QV_EXPORT int gregorianYear(std::chrono::system_clock::time_point when);

inline constexpr int kLatestRejectedBirthYear = 1914;
inline constexpr int kParentalGateMinimumAge = 14;
