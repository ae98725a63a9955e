/*
 * Decodes base64 text four characters at a time through a 256-entry table built at compile time.
 * Each 6-bit value is packed into a 24-bit accumulator, and every full group yields three bytes.
 * base64Decode sizes a malloc'd buffer for the largest possible output and hands the work to
 * base64DecodeInto. It frees that buffer when the text ends in a group too short to hold a byte.
 */
#include "files/base64.h"

#include "Log.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Marks bytes outside the alphabet; it cannot clash with a real value, which is always 0 to 63.
constexpr unsigned char kNotInAlphabet = 0xFF;

// Every byte starts as not-in-alphabet, so whitespace and line breaks land there and the decoder
// skips them.
constexpr auto kDecodeTable = [] {
    struct Table {
        unsigned char values[256];
    } table{};
    for (unsigned char& value : table.values)
        value = kNotInAlphabet;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i)
        table.values[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}();

} // namespace

int base64DecodeInto(const unsigned char* in, size_t inLength, unsigned char* out, size_t* outLength)
{
    size_t written = 0;
    uint32_t accumulator = 0;
    int groupCount = 0;
    size_t i = 0;
    for (; i < inLength && in[i] != '='; ++i) {
        unsigned char value = kDecodeTable.values[in[i]];
        if (value == kNotInAlphabet)
            continue;
        accumulator |= value;
        if (++groupCount < 4) {
            accumulator <<= 6;
            continue;
        }
        out[written++] = static_cast<unsigned char>(accumulator >> 16);
        out[written++] = static_cast<unsigned char>(accumulator >> 8);
        out[written++] = static_cast<unsigned char>(accumulator);
        accumulator = 0;
        groupCount = 0;
    }
    *outLength = written;
    // Without padding, a trailing incomplete group is dropped.
    if (i == inLength)
        return 0;
    switch (groupCount) {
    case 1:
        lmLog("base64Decode: encoding incomplete: at least 2 bits missing");
        return 1;
    case 2:
        // Two characters hold 12 bits, shifted left by 6 once, so the byte they complete is the
        // top 8 of 18 bits, at shift 10.
        out[written++] = static_cast<unsigned char>(accumulator >> 10);
        break;
    case 3:
        // Three characters hold 18 bits shifted to 24; the two casts keep the top two bytes and
        // drop the 2 leftover bits.
        out[written++] = static_cast<unsigned char>(accumulator >> 16);
        out[written++] = static_cast<unsigned char>(accumulator >> 8);
        break;
    default:
        break;
    }
    *outLength = written;
    return 0;
}

size_t base64Decode(const unsigned char* in, size_t inLength, unsigned char** out)
{
    // inLength * 3 / 4 + 1, computed without overflow.
    *out = static_cast<unsigned char*>(std::malloc(inLength / 4 * 3 + inLength % 4 * 3 / 4 + 1));
    if (!*out)
        return 0;
    size_t outLength = 0;
    if (base64DecodeInto(in, inLength, *out, &outLength) != 0) {
        lmLog("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}
