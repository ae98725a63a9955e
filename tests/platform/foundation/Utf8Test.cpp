/*
 * Tests the UTF-8 helpers. decodeUtf8 turns each malformed sequence into U+FFFD, isValidUtf8
 * agrees with whether any replacement appeared, and a decode limit counts code points rather than
 * bytes. appendUtf8 round-trips at each encoded-length boundary, and utf16Length counts code
 * units.
 */
#include "foundation/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, MalformedSequencesAreFoundAndReplaced)
{
    struct Case {
        const char* name;
        std::string text;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"empty", "", U""},
        {"two, three and four bytes", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80", U"\u00E9\u2026\U0001F600"},
        {"lead without continuation", "\xE1rray", U"\uFFFDrray"},
        {"lone continuation", "\x80" "a", U"\uFFFDa"},
        {"cut short at the end", "a\xC3", U"a\uFFFD"},
        {"overlong", "\xE0\x80\xAF", U"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.text), c.decoded);
        // Validity is derived from the decoded text: valid exactly when no U+FFFD appears, so no
        // case may hold a literal U+FFFD.
        EXPECT_EQ(isValidUtf8(c.text), c.decoded.find(U'\uFFFD') == std::u32string::npos);
    }
}

TEST(Utf8Test, DecodingStopsAtTheLimitWhateverTheSequencesLength)
{
    // Eight bytes make four code points: a two-byte é, a lead byte with no continuation, a
    // four-byte emoji and 'z'.
    const std::string text = "\xC3\xA9" "\xE1" "\xF0\x9F\x98\x80z";
    EXPECT_EQ(decodeUtf8(text, 0), U"");
    // A limit of 2 stops after two code points, é and the replacement, not after two bytes.
    EXPECT_EQ(decodeUtf8(text, 2), U"\u00E9\uFFFD");
    // Raising the limit to 3 takes the whole four-byte emoji, never part of it.
    EXPECT_EQ(decodeUtf8(text, 3), U"\u00E9\uFFFD\U0001F600");
    // A limit beyond the four code points simply decodes everything.
    EXPECT_EQ(decodeUtf8(text, 9), U"\u00E9\uFFFD\U0001F600z");
}

TEST(Utf8Test, EncodingRoundTripsAtEveryLengthBoundary)
{
    // The values are the first and last code points of each encoded length, from one byte to four.
    for (char32_t code : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string text;
        appendUtf8(text, code);
        EXPECT_EQ(decodeUtf8(text), std::u32string(1, code)) << std::hex << uint32_t(code);
    }
}

TEST(Utf8Test, Utf16LengthCountsSurrogatePairsAsTwo)
{
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("Enter tweet"), 11u);
    EXPECT_EQ(utf16Length("caf\xC3\xA9"), 4u);  // é is one unit in two bytes
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80!"), 3u);  // an emoji takes a pair
    // 0xFF cannot start any sequence, so it becomes one replacement, which is one UTF-16 unit.
    EXPECT_EQ(utf16Length("a\xFF" "b"), 3u);  // a stray byte counts as one replacement
}

} // namespace
