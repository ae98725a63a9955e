/*
 * Checks BirthYearEntry, the four-position keypad model the parental gate reads, together with the
 * free functions judgeBirthYear and gregorianYear. press() returns Ignored, Changed or Completed.
 * Digit tags fill the leftmost empty position, and the delete tag empties the rightmost filled
 * one. year() stays -1 until all positions are full.
 */
#include "prompts/BirthYearEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Press = BirthYearEntry::Press;
constexpr int64_t kDelete = BirthYearEntry::kDeleteTag;

// Renders empty positions as underscores; after pressing 2 then 0 it reads "20__".
std::string shown(const BirthYearEntry& entry)
{
    std::string text;
    for (size_t i = 0; i < BirthYearEntry::kPositions; ++i)
        text += entry.position(i).empty() ? "_" : entry.position(i);
    return text;
}

TEST(BirthYearEntryTest, KeysFillFromTheLeftAndDeleteEmptiesFromTheRight)
{
    struct Step {
        int64_t tag;
        Press press;
        const char* after;
    };
    // Once all four positions are full, only delete changes anything. A press that leaves the text
    // unchanged reports Ignored, never Changed.
    const std::vector<Step> steps = {
        {kDelete, Press::Ignored, "____"},  // nothing to delete
        {2, Press::Changed, "2___"},
        {0, Press::Changed, "20__"},
        {1, Press::Changed, "201_"},
        {kDelete, Press::Changed, "20__"},  // the third goes
        {1, Press::Changed, "201_"},
        {10, Press::Ignored, "201_"},       // not a key of the keypad
        {-1, Press::Ignored, "201_"},
        {0, Press::Completed, "2010"},
        {7, Press::Ignored, "2010"},        // all four full
        {kDelete, Press::Changed, "201_"},
    };
    BirthYearEntry entry;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tag);
        EXPECT_EQ(entry.press(step.tag), step.press);
        EXPECT_EQ(shown(entry), step.after);
    }
    // "201_" is not full, so there is no year yet; pressing 9 completes 2019.
    EXPECT_EQ(entry.year(), -1);
    entry.press(9);
    EXPECT_EQ(entry.year(), 2019);
    entry.clear();
    EXPECT_EQ(shown(entry), "____");
}

// Years up to and including 1914 are TooEarly. A year later than the current year minus 14 is
// TooYoung. Any other year is OldEnough. For example, 2010 in 2024 gives 2024 − 2010 = 14, so
// OldEnough, while 2011 gives 13, so TooYoung.
TEST(BirthYearEntryTest, TheYearMustBeAfter1914AndAtLeastFourteenYearsBack)
{
    struct Case {
        int year;
        int current;
        BirthYearVerdict verdict;
    };
    const Case cases[] = {
        {2010, 2024, BirthYearVerdict::OldEnough},  // a plain difference of 14
        {2010, 2023, BirthYearVerdict::TooYoung},   // 13
        {2011, 2024, BirthYearVerdict::TooYoung},   // the current year minus 13
        {2024, 2024, BirthYearVerdict::TooYoung},   // the current year
        {2025, 2024, BirthYearVerdict::TooYoung},   // a year still to come
        {9999, 2024, BirthYearVerdict::TooYoung},
        {1914, 2024, BirthYearVerdict::TooEarly},
        {0, 2024, BirthYearVerdict::TooEarly},
        {1915, 2024, BirthYearVerdict::OldEnough},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " in " + std::to_string(c.current));
        EXPECT_EQ(judgeBirthYear(c.year, c.current), c.verdict);
    }
}

TEST(BirthYearEntryTest, TheCurrentYearIsGregorianInTheLocalZone)
{
    // 2024-07-01 12:00 UTC is in 2024 in every time zone; 2024-12-31 23:30 UTC is already 2025
    // east of it.
    const auto midsummer = std::chrono::system_clock::from_time_t(1719835200);
    const auto newYearsEve = std::chrono::system_clock::from_time_t(1735687800);
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    // setenv only takes effect for the local-time functions after tzset.
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(gregorianYear(midsummer), 2024);
    EXPECT_EQ(gregorianYear(newYearsEve), 2024);
    // POSIX zone strings invert the sign, so JST-9 means nine hours ahead of UTC.
    setenv("TZ", "JST-9", 1);  // nine hours east, no zone files needed
    tzset();
    EXPECT_EQ(gregorianYear(midsummer), 2024);
    EXPECT_EQ(gregorianYear(newYearsEve), 2025);
    // Restores the saved zone, or unsets TZ if there was none, so later tests see the zone they
    // started with; EXPECT failures do not return early, so this line always runs.
    zone ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
}

}  // namespace
