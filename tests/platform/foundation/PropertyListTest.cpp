#include "foundation/PropertyList.h"

#include "BinaryPropertyListBytes.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

PropertyValue sample()
{
    PropertyValue::Dictionary nested{{"empty array", PropertyValue::Array{}},
                                     {"empty dictionary", PropertyValue::Dictionary{}}};
    return PropertyValue::Dictionary{
        {"string", PropertyValue("caf\xC3\xA9 <&> \"quoted\"")},
        {"negative", PropertyValue(int64_t{-5})},
        {"large", PropertyValue(int64_t{9007199254740993})},
        {"real", PropertyValue(0.1)},
        {"third", PropertyValue(1.0 / 3)},
        {"yes", PropertyValue(true)},
        {"no", PropertyValue(false)},
        {"date", PropertyValue(PropertyDate{600000000})},
        {"data", PropertyValue(PropertyValue::Data{0, 1, 0xFF, 0})},
        {"array", PropertyValue::Array{PropertyValue(1), PropertyValue("two"), PropertyValue(nested)}},
    };
}

TEST(PropertyListTest, RoundTripsEveryTypeInBothFormats)
{
    for (auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        const std::string bytes = serializePropertyList(sample(), format);
        std::string error;
        auto parsed = parsePropertyList(bytes, &error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(*parsed, sample());
    }
}

TEST(PropertyListTest, DatesOutsideThe32BitSecondRangeKeepTheirValue)
{
    // Seconds from 2001-01-01: 99 years with 24 leap days up to 2100, 101 years with 25 back to 1900.
    struct Case {
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {"2100-01-01T00:00:00Z", 36159.0 * 86400},
        {"1900-01-01T00:00:00Z", -36890.0 * 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PropertyValue date(PropertyDate{c.seconds});
        const auto fromXml = parsePropertyList(std::string("<plist><date>") + c.text + "</date></plist>");
        ASSERT_TRUE(fromXml);
        EXPECT_EQ(*fromXml, date);
        for (auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
            const auto parsed = parsePropertyList(serializePropertyList(date, format));
            ASSERT_TRUE(parsed);
            EXPECT_EQ(*parsed, date);
        }
        EXPECT_NE(serializePropertyList(date).find(c.text), std::string::npos);
    }
}

TEST(PropertyListTest, MalformedInputAnswersAnErrorWithAReason)
{
    const std::string xml = serializePropertyList(sample(), PropertyListFormat::Xml);
    const std::string cases[] = {
        "",
        "not a property list",
        "<plist><dict><string>a</string><integer>1</integer></dict></plist>",
        "<plist><dict><key>a&#0;b</key><integer>1</integer></dict></plist>",
        "<plist><integer>1</plist>",
        "<plist><string>\xE1rray</string></plist>",                      // not UTF-8: saving would lose it
        "<plist><dict><key>\xE1</key><true/></dict></plist>",
        std::string("<plist><string>a\0b</string></plist>", 35),
        "bplist00",
        "bplist00\xFF\xFF\xFF\xFF",
        xml.substr(0, xml.size() / 2),
        xml.substr(0, xml.rfind("</plist>")),
    };
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(parsePropertyList(bytes, &error)) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

TEST(PropertyListTest, EveryTruncationOfABinaryListIsRefused)
{
    const std::string bytes = serializePropertyList(sample(), PropertyListFormat::Binary);
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(parsePropertyList(std::string_view(bytes).substr(0, length))) << length;
}

TEST(PropertyListTest, CorruptedBinaryListIsRefusedWithAReasonOrReadAsAWholeValue)
{
    const std::string original = serializePropertyList(sample(), PropertyListFormat::Binary);
    int refused = 0, read = 0;
    for (size_t at = 8; at < original.size(); ++at) {
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int(flip));
            std::string bytes = original;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            std::string error;
            const auto parsed = parsePropertyList(bytes, &error);
            if (!parsed) {
                EXPECT_FALSE(error.empty());
                ++refused;
                continue;
            }
            // What was read is a value like any other: it saves and reads back the same.
            const auto again = parsePropertyList(serializePropertyList(*parsed, PropertyListFormat::Binary));
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, *parsed);
            ++read;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST(PropertyListTest, BinaryListsOfHandMadeObjects)
{
    // Object 0 is a dictionary {"k": object 2}; object 1 is the key.
    auto withValue = [](const std::string& value) { return binaryList({"\xD1\x01\x02", "\x51k", value}); };
    struct Case {
        std::string bytes;
        std::optional<PropertyValue> expected;  // nothing: refused
    };
    const Case cases[] = {
        {withValue(std::string("\x63\x00\x41\xD8\x3D\xDE\x00", 7)), PropertyValue("A\xF0\x9F\x98\x80")},
        {withValue(std::string("\x14", 1) + std::string(8, '\0') + std::string(7, '\xFF') + '\xFE'), PropertyValue(-2)},
        {withValue(std::string("\x22\x3F\xC0\x00\x00", 5)), PropertyValue(1.5)},
        {withValue("\x09"), PropertyValue(true)},
        {binaryList({"\xD1\x02\x01", "\x51k", "\x09"}), std::nullopt},           // key is not a string
        {binaryList({"\xA1\x00"}), std::nullopt},                                  // array inside itself
        {binaryList({"\xA1\x05"}), std::nullopt},                                  // reference out of range
        {withValue("\x5F\x10\x7F"), std::nullopt},                                 // string longer than the file
        {withValue("\x80\x01"), std::nullopt},                                      // unsupported type
        {withValue("\x53\xE1rr"), std::nullopt},                                    // non-ASCII in ASCII string
        {withValue(std::string("\x53" "a\0b", 4)), std::nullopt},                      // NUL in ASCII string
        {withValue(std::string("\x61\x00\x00", 3)), std::nullopt},                 // NUL in UTF-16 string
        // Unpaired surrogates become U+FFFD; only a high one followed by a low one pairs up.
        {withValue(std::string("\x62\xDC\x00\xDC\x00", 5)), PropertyValue("\xEF\xBF\xBD\xEF\xBF\xBD")},
        {withValue(std::string("\x62\xDF\xFF\xDB\xFF", 5)), PropertyValue("\xEF\xBF\xBD\xEF\xBF\xBD")},
        {withValue(std::string("\x62\xD8\x3D\x00\x41", 5)), PropertyValue("\xEF\xBF\xBD" "A")},
        {withValue(std::string("\x61\xD8\x3D", 3)), PropertyValue("\xEF\xBF\xBD")},
        {withValue(std::string("\x62\xDB\xFF\xDF\xFF", 5)), PropertyValue("\xF4\x8F\xBF\xBF")},  // U+10FFFF
        {withValue(std::string("\x33\xC2\x2D\x63\xC3\x7F\x00\x00\x00", 9)), PropertyValue(PropertyDate{-63113904000})},  // 0001-01-01
        {withValue(std::string("\x33\xC2\x2D\x63\xC3\x7F\x04\x00\x00", 9)), std::nullopt},  // before year 1
        {withValue(std::string("\x33\x42\x4D\x62\xD2\x3C\x80\x00\x00", 9)), std::nullopt},  // year 10000
        {withValue(std::string("\x33\x7F\xF8\x00\x00\x00\x00\x00\x00", 9)), std::nullopt},  // NaN
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto parsed = parsePropertyList(cases[i].bytes);
        if (!cases[i].expected) {
            EXPECT_FALSE(parsed) << "case " << i;
            continue;
        }
        ASSERT_TRUE(parsed) << "case " << i;
        EXPECT_EQ(*parsed->find("k"), *cases[i].expected) << "case " << i;
    }
}

TEST(PropertyListTest, BinaryListThatExpandsThroughSharedReferencesIsRefused)
{
    // Every array holds the next one twice: 2^60 values from a few hundred bytes.
    std::vector<std::string> objects;
    for (int i = 0; i < 60; ++i)
        objects.push_back(std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    objects.push_back("\x09");
    std::string error;
    EXPECT_FALSE(parsePropertyList(binaryList(objects), &error));
    EXPECT_EQ(error, "too many values");
}

TEST(PropertyListTest, AListLargerOnceReadThanAListFileMayBeIsRefused)
{
    // Counted as its binary form with a copy at every reference: 40 bytes of frame, 15 of head for
    // each value, and the bytes of each string and data. A dictionary, its key "k", an array and
    // two references to data of d bytes: 40 + 15 + (15 + 1) + 15 + 2 * (15 + d) = 116 + 2d,
    // 8 MiB exactly for d = 4 194 246.
    const std::string tooLarge = "larger than " + std::to_string(kMaxPropertyListFileBytes) + " bytes once read";
    std::string error;
    const auto twice = parsePropertyList(sharedDataList(4'194'246, 2), &error);
    ASSERT_TRUE(twice) << error;
    const PropertyValue::Array& copies = *twice->find("k")->array();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].data()->size(), 4'194'246u);
    EXPECT_FALSE(parsePropertyList(sharedDataList(4'194'247, 2), &error));
    EXPECT_EQ(error, tooLarge);
    // A small file whose copies run to gigabytes stops at the first copy past the bound.
    EXPECT_FALSE(parsePropertyList(sharedDataList(1 << 20, 255), &error));
    EXPECT_EQ(error, tooLarge);

    // Text outside ASCII counts as the UTF-16 the binary form keeps it in, from XML as well.
    const std::string text = "\xC3\xA9" + std::string(kMaxPropertyListFileBytes / 2, 'a');
    EXPECT_FALSE(parsePropertyList("<plist><string>" + text + "</string></plist>", &error));
    EXPECT_EQ(error, tooLarge);
    EXPECT_TRUE(parsePropertyList("<plist><string>" + text.substr(0, text.size() - 100) + "</string></plist>"));
    // A key is a string of the binary form too: a list of huge keys read would be one no save takes.
    EXPECT_FALSE(parsePropertyList("<plist><dict><key>" + text + "</key><true/></dict></plist>", &error));
    EXPECT_EQ(error, tooLarge);
}

std::string repeated(std::string_view text, int count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(PropertyListTest, DeepNestingIsRefusedWhateverHidesItsClosingTags)
{
    // Closing tags where no element ends must not pay for the opening ones: freeing a tree this
    // deep would overflow the stack.
    constexpr int kDeep = 200'200;
    const std::string nested = repeated("<array>", kDeep) + repeated("</array>", kDeep);
    const std::string hidden = repeated("</array>", 200'000);
    const std::string cases[] = {
        "<plist>" + nested + "</plist>",
        "<plist><!--" + hidden + "-->" + nested + "</plist>",
        "<plist><array><string><![CDATA[" + hidden + "]]></string>" + nested + "</array></plist>",
        "<?x " + hidden + "?><plist>" + nested + "</plist>",
        "<plist>" + repeated("<string>", kDeep) + "</plist>",
    };
    for (const std::string& bytes : cases) {
        std::string error;
        EXPECT_FALSE(parsePropertyList(bytes, &error));
        EXPECT_EQ(error, "nested too deeply") << bytes.substr(0, 40);
    }
}

TEST(PropertyListTest, ListsWithTooManyValuesAreRefusedAndOnesWithinTheBoundRead)
{
    const auto xmlDictionary = [](size_t keys) {
        std::string bytes = "<plist><dict>";
        for (size_t i = 0; i < keys; ++i)
            bytes += "<key>" + std::to_string(i) + "</key><true/>";
        return bytes + "</dict></plist>";
    };
    // <dict> and a key and a value each, inside <plist>: the last list is one value over.
    const size_t fitting = (kMaxPropertyListValues - 1) / 2;
    std::string error;
    const auto read = parsePropertyList(xmlDictionary(fitting), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->dictionary()->size(), fitting);
    EXPECT_FALSE(parsePropertyList(xmlDictionary(fitting + 1), &error));
    EXPECT_EQ(error, "too many values");

    // A binary array of that many references to one value; the array itself is one more.
    const auto binaryArray = [](size_t items) {
        std::string array = "\xAF\x13";
        appendBigEndian(array, items, 8);
        array += std::string(items, '\1');
        return binaryList({array, "\x09"}, 4);
    };
    const auto most = parsePropertyList(binaryArray(kMaxPropertyListValues - 1));
    ASSERT_TRUE(most);
    EXPECT_FALSE(parsePropertyList(binaryArray(kMaxPropertyListValues), &error));
    EXPECT_EQ(error, "too many values");
    // As many values as a list may hold read back from the XML form too.
    EXPECT_EQ(parsePropertyList(serializePropertyList(*most)), most);
}

TEST(PropertyListTest, DocumentTypesWithDeclarationsOfTheirOwnAreRefused)
{
    // Entities would let a small file expand enormously.
    const std::string laughs = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                               "<plist><string>&b;&b;</string></plist>";
    std::string error;
    EXPECT_FALSE(parsePropertyList(laughs, &error));
    EXPECT_EQ(error, "a document type with declarations of its own");
    // What the library writes names an outside document type, which is fine.
    const std::string written = serializePropertyList(PropertyValue("x"));
    ASSERT_NE(written.find("<!DOCTYPE"), std::string::npos);
    EXPECT_TRUE(parsePropertyList(written));
}

TEST(PropertyListTest, FilesRoundTripAndMissingOrOddFilesAreErrors)
{
    TempFolder folder;
    ASSERT_TRUE(writePropertyListFile(sample(), folder.file("a.plist")));
    auto read = readPropertyListFile(folder.file("a.plist"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sample());
    EXPECT_NE(folder.read("a.plist").find("<plist"), std::string::npos);  // XML by default

    for (const auto& path : {folder.file("missing.plist"), folder.path()}) {
        std::string error;
        EXPECT_FALSE(readPropertyListFile(path, &error)) << path;
        EXPECT_FALSE(error.empty());
    }

    // A huge stray file (sparse here) is refused from its size, before any byte is read.
    folder.write("huge.plist", "");
    std::filesystem::resize_file(folder.file("huge.plist"), kMaxPropertyListFileBytes + 1);
    std::string error;
    EXPECT_FALSE(readPropertyListFile(folder.file("huge.plist"), &error));
    EXPECT_NE(error.find("larger than " + std::to_string(kMaxPropertyListFileBytes) + " bytes"), std::string::npos)
        << error;
}

TEST(PropertyListTest, WhatXMLCannotCarryIsStoredWholeAndNULIsRefused)
{
    TempFolder folder;
    struct Case {
        std::string key;
        std::string value;
        bool xml;  // false: kept in the binary form
    };
    const Case cases[] = {
        {"plain", "tab\tand\nline feed", true},
        {"escape", "\x1B[31mred", false},
        {"carriage return", "one\r\ntwo", false},
        {"bell\x07", "key with a control", false},
        {"noncharacter", "\xEF\xBF\xBF", false},
        {"C1", "\xC2\x85 next line", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PropertyValue value(PropertyValue::Dictionary{{c.key, PropertyValue(c.value)}});
        ASSERT_TRUE(writePropertyListFile(value, folder.file("a.plist")));
        EXPECT_EQ(readPropertyListFile(folder.file("a.plist")), value);
        EXPECT_EQ(folder.read("a.plist").starts_with("<?xml"), c.xml);
    }

    CaptureLog log;
    for (const std::string& key : {std::string("k\0", 2), std::string("k")}) {
        const PropertyValue value(PropertyValue::Dictionary{{key, PropertyValue(std::string("v\0w", 3))}});
        EXPECT_FALSE(writePropertyListFile(value, folder.file("nul.plist")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("nul.plist")));
    EXPECT_TRUE(log.contains("NUL"));
}

TEST(PropertyListTest, OnlyAListThatReadsBackIsWritten)
{
    TempFolder folder;
    const std::string path = folder.file("a.plist");
    const auto withData = [](size_t bytes) {
        return PropertyValue(PropertyValue::Dictionary{{"data", PropertyValue(PropertyValue::Data(bytes, 7))}});
    };
    // 7 MiB of data is over 9 MiB in base64: too large as XML, it is kept in the binary form.
    const PropertyValue large = withData(7 << 20);
    ASSERT_TRUE(writePropertyListFile(large, path));
    EXPECT_TRUE(folder.read("a.plist").starts_with("bplist00"));
    EXPECT_EQ(readPropertyListFile(path), large);

    PropertyValue deep = PropertyValue::Array{};
    for (int depth = 0; depth <= kMaxPropertyListDepth; ++depth)
        deep = PropertyValue::Array{deep};
    const PropertyValue refused[] = {withData(kMaxPropertyListFileBytes), deep};
    for (const PropertyValue& value : refused) {
        CaptureLog log;
        EXPECT_FALSE(writePropertyListFile(value, path));
        EXPECT_TRUE(log.contains("would not be read back")) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_EQ(readPropertyListFile(path), large);  // as it was
    }
}

TEST(PropertyValueTest, NumberAndStringCoercions)
{
    struct Case {
        PropertyValue value;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::string asString;
    };
    const Case cases[] = {
        {PropertyValue(true), true, 1, 1, "1"},
        {PropertyValue(false), false, 0, 0, "0"},
        {PropertyValue(7), true, 7, 7, "7"},
        {PropertyValue(0), false, 0, 0, "0"},
        {PropertyValue(0.5), true, 0, 0.5, "0.5"},
        {PropertyValue(-2.9), true, -2, -2.9, "-2.9"},
        {PropertyValue(1e30), true, INT64_MAX, 1e30, "1e+30"},
        {PropertyValue("12"), true, 12, 12, "12"},
        {PropertyValue("  12.75abc"), true, 12, 12.75, "  12.75abc"},
        {PropertyValue("YES"), true, 0, 0, "YES"},
        {PropertyValue("yes"), true, 0, 0, "yes"},
        {PropertyValue("true"), true, 0, 0, "true"},
        {PropertyValue("T"), true, 0, 0, "T"},
        {PropertyValue("NO"), false, 0, 0, "NO"},
        {PropertyValue("false"), false, 0, 0, "false"},
        {PropertyValue("0"), false, 0, 0, "0"},
        {PropertyValue("007"), true, 7, 7, "007"},
        {PropertyValue(" -0.0"), false, 0, 0, " -0.0"},
        {PropertyValue("-3"), true, -3, -3, "-3"},
        {PropertyValue(""), false, 0, 0, ""},
        {PropertyValue("99999999999999999999"), true, INT64_MAX, 1e20, "99999999999999999999"},
        // Only decimal text is a number: strtod would read these three.
        {PropertyValue("0x1A"), false, 0, 0, "0x1A"},
        {PropertyValue("inf"), false, 0, 0, "inf"},
        {PropertyValue("-nan"), false, 0, 0, "-nan"},
        {PropertyValue(".5e1x"), false, 0, 5, ".5e1x"},
        {PropertyValue("2e"), true, 2, 2, "2e"},
        {PropertyValue(PropertyValue::Array{PropertyValue(1)}), false, 0, 0, ""},
        {PropertyValue(PropertyValue::Data{1}), false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.stringValue().empty() ? "(non-scalar or empty)" : c.value.stringValue());
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.integerValue(), c.asInteger);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
        EXPECT_EQ(c.value.stringValue(), c.asString);
    }
}

// A stored number of any size or kind has a defined integer: the nearest end of the range, NaN 0.
TEST(PropertyValueTest, IntegersOfNumbersBeyondTheRangeStopAtItsEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<PropertyValue, int64_t> cases[] = {
        {PropertyValue(nan), 0},
        {PropertyValue(infinity), INT64_MAX},
        {PropertyValue(-infinity), INT64_MIN},
        {PropertyValue(1e300), INT64_MAX},
        {PropertyValue(-1e300), INT64_MIN},
        {PropertyValue(0x1p63), INT64_MAX},  // one past the largest
        {PropertyValue(-0x1p63), INT64_MIN},  // the smallest itself
        {PropertyValue(0x1p62), int64_t{1} << 62},
        {PropertyValue("-99999999999999999999"), INT64_MIN},
        {PropertyValue("9223372036854775808"), INT64_MAX},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.stringValue());
        EXPECT_EQ(value.integerValue(), expected);
    }
}

} // namespace
