/*
 * Checks the base64 decoder against a table of texts and against a small encoder written here.
 * decode wraps base64Decode, which returns its output through a pointer that stays null on
 * failure, and copies the bytes before releasing them with std::free. encode builds padded text
 * three bytes at a time, so round trips can reach every padding case.
 */
#include "files/base64.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Decoded {
    size_t length = 0;
    std::string bytes;
    bool failed = false;
};

Decoded decode(const std::string& text)
{
    unsigned char* out = nullptr;
    Decoded result;
    result.length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out);
    // A null output pointer is the only failure signal the helper reads. The length is kept as
    // returned, so a failed call can also be checked for zero.
    result.failed = out == nullptr;
    if (out)
        result.bytes.assign(reinterpret_cast<char*>(out), result.length);
    std::free(out);
    return result;
}

std::string encode(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes stay zero in the 24-bit group. For example, "M" (0x4D) gives 0x4D0000,
        // whose first two 6-bit indexes 19 and 16 read "TQ", followed by "==".
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= uint8_t(bytes[i + 2]);
        // n bytes give n + 1 characters, padded to four.
        size_t characters = std::min<size_t>(3, bytes.size() - i) + 1;
        for (size_t k = 0; k < 4; ++k)
            text += k < characters ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

TEST(Base64, DecodesByTheGroupRules)
{
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TW Fu", "Man"},           // characters outside the alphabet are skipped
        {"TW\nF\tu!", "Man"},
        {"TWF", ""},                // an incomplete group without padding is dropped
        {"TWFuTWE", "Man"},
        {"TWFu=TWFu", "Man"},       // the first "=" ends the text
        {"", ""},
        {"/+/+", "\xFF\xEF\xFE"},
    };
    for (const Case& c : cases) {
        Decoded decoded = decode(c.text);
        EXPECT_FALSE(decoded.failed) << c.text;
        EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
    }
}

TEST(Base64, SingleCharacterBeforePaddingIsAnError)
{
    CaptureLog log;
    Decoded decoded = decode("TWFuT===");
    EXPECT_TRUE(decoded.failed);
    EXPECT_EQ(decoded.length, 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"base64Decode: encoding incomplete: at least 2 bits missing",
                                                     "Base64Utils: error decoding"}));

    unsigned char buffer[8];
    size_t length = 99;
    // The in-place variant reports the error with a result of 1 yet still stores 3, the length of
    // the complete first group. The length starts at 99 so that an untouched value would show.
    EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>("TWFuT==="), 8, buffer, &length), 1);
    EXPECT_EQ(length, 3u);
}

TEST(Base64, RoundTripsEveryLengthWithinItsBuffer)
{
    std::string bytes;
    // Each pass checks the bytes gathered so far before adding one more, so lengths 0 through 63
    // are tested and every remainder modulo 3 occurs.
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(decode(encode(bytes)).bytes, bytes) << n;
        bytes += static_cast<char>(n * 37 + 11);
    }
}

} // namespace
