/*
 * Encodes bytes three at a time into four characters of the standard alphabet and pads a short
 * last group with '='. It can also add a line ending after each full line and after the last
 * group.
 */
#include "Base64.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendGroup(std::string& out, const unsigned char* in, size_t count)
{
    // Packs up to three bytes into 24 bits, with missing bytes as zero. For example, the single
    // byte 0x4D gives 0x4D0000, then 'T', 'Q' and two '='.
    const uint32_t bits = uint32_t(in[0]) << 16 | (count > 1 ? uint32_t(in[1]) << 8 : 0) | (count > 2 ? in[2] : 0);
    out += kAlphabet[bits >> 18 & 63];
    out += kAlphabet[bits >> 12 & 63];
    out += count > 1 ? kAlphabet[bits >> 6 & 63] : '=';
    out += count > 2 ? kAlphabet[bits & 63] : '=';
}

} // namespace

std::string base64Encode(std::string_view bytes, size_t lineLength, std::string_view lineEnd)
{
    // Only whole four-character groups fit a line: lineLength 6 gives one group per line, and
    // lineLength 3 gives 0, so no line breaks at all.
    const size_t groupsPerLine = lineLength / 4;
    // Rounded up. Empty input gives no groups, so the result is empty, with no line ending.
    const size_t groups = (bytes.size() + 2) / 3;
    std::string out;
    out.reserve(groups * 4 + (groupsPerLine ? (groups / groupsPerLine + 1) * lineEnd.size() : 0));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t group = 0; group < groups; ++group) {
        const size_t offset = group * 3;
        appendGroup(out, in + offset, std::min<size_t>(3, bytes.size() - offset));
        // With 5 groups and 2 per line, endings follow groups 2, 4 and 5.
        if (groupsPerLine && ((group + 1) % groupsPerLine == 0 || group + 1 == groups))
            out += lineEnd;
    }
    return out;
}
