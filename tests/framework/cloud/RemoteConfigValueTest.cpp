/*
 * Table tests of how RemoteConfigValue reads one remote text as a boolean, a number, a
 * comma-separated list or a string, including text that is not UTF-8 and a default-built value.
 */
#include "cloud/RemoteConfigValue.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Every test value is marked as coming from the Remote source.
RemoteConfigValue remote(const std::string& text)
{
    return RemoteConfigValue(text, RemoteConfigSource::Remote);
}

TEST(RemoteConfigValueTest, BoolReading)
{
    struct Case {
        const char* text;
        bool value;
    };
    // The cases fix the rule: after leading whitespace, text is true when it starts with t, T, y
    // or Y, or when it begins with an optionally signed integer that is nonzero. "000", "-0", "+"
    // and "on" are therefore false.
    const Case cases[] = {
        {"true", true}, {"YES", true}, {"1", true}, {"y", true}, {"T", true}, {"9", true},
        {"  +007", true}, {"-1", true}, {"\t yes", true},
        {"false", false}, {"NO", false}, {"0", false}, {"", false}, {"000", false}, {"-0", false},
        {"on", false}, {" ", false}, {"x1", false}, {"+", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remote(c.text).boolValue(), c.value) << '"' << c.text << '"';
}

TEST(RemoteConfigValueTest, NumberReadingTakesTheDecimalPrefixInAnyLocale)
{
    struct Case {
        const char* text;
        double value;
    };
    // Only the leading decimal number counts. For example, "2e" reads 2, because the exponent has
    // no digits, and "1,5" stops at the comma and reads 1. Hex, infinity and NaN spellings read 0.
    const Case cases[] = {
        {"1700000000", 1700000000}, {"  42.5 seconds", 42.5}, {"-3e2", -300}, {"2e", 2}, {".25", 0.25},
        {"1,5", 1}, {"", 0}, {"soon", 0}, {"0x10", 0}, {"inf", 0}, {"-infinity", 0}, {"nan", 0}, {".", 0},
    };
    // A locale whose decimal mark is a comma must not change what "42.5" means.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(remote(c.text).numberValue(), c.value) << '"' << c.text << "\" german locale " << german;
    // The C numeric locale is restored so that later tests in the process parse numbers normally.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(RemoteConfigValueTest, ListReadingSplitsAtCommasWithoutTrimming)
{
    using List = std::vector<std::string>;
    // Empty pieces between commas are dropped, and the spaces inside pieces are kept.
    EXPECT_EQ(remote("1,,3").listValue(), (List{"1", "3"}));
    EXPECT_EQ(remote("a, b ,c").listValue(), (List{"a", " b ", "c"}));
    EXPECT_EQ(remote(",x,").listValue(), (List{"x"}));
    EXPECT_EQ(remote(" ").listValue(), (List{" "}));
    EXPECT_TRUE(remote("").listValue().empty());
    EXPECT_TRUE(remote(",,").listValue().empty());
}

TEST(RemoteConfigValueTest, TextThatIsNotUtf8ReadsAsEmpty)
{
    // The byte "\xff" can never occur in UTF-8, so the whole string is rejected rather than cut
    // short.
    const RemoteConfigValue broken = remote(std::string("ab\xff", 3));
    EXPECT_EQ(broken.stringValue(), "");
    EXPECT_TRUE(broken.listValue().empty());
    EXPECT_EQ(remote("Safe • No Ads").stringValue(), "Safe • No Ads");
    EXPECT_EQ(RemoteConfigValue().stringValue(), "");
    // A default-built value is empty and carries the Static source.
    EXPECT_EQ(RemoteConfigValue().source(), RemoteConfigSource::Static);
}

}  // namespace
