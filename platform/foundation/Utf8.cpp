/*
 * Walks UTF-8 text one sequence at a time through decodeAt, which returns the code point, the
 * bytes used (at least one) and whether the sequence is well formed. Decoding, checking and UTF-16
 * counting differ only in what they do with each result. appendUtf8 encodes in the other direction
 * and shares nothing with them.
 */
#include "Utf8.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Sequence {
    char32_t value = 0;
    size_t length = 1;  // bytes used, at least one
    bool valid = false;
};

Sequence decodeAt(std::string_view text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Lead bytes C0 and C1 (always overlong), F5 and above (past U+10FFFF) and stray continuation
    // bytes 80–BF all get length 0, so they come out invalid after using one byte.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    Sequence sequence;
    sequence.value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // Stops at the first byte that is not a continuation and does not consume it: for E2 82 41 the
    // sequence is two bytes long and invalid, and 41 is read next as 'A'.
    while (sequence.length < length && at + sequence.length < text.size()
           && (static_cast<unsigned char>(text[at + sequence.length]) & 0xC0) == 0x80)
        sequence.value = (sequence.value << 6) | (static_cast<unsigned char>(text[at + sequence.length++]) & 0x3F);
    const char32_t value = sequence.value;
    // Two-byte overlongs never reach here, because the lead byte range already excludes them.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    sequence.valid = length != 0 && sequence.length == length && !overlong && value <= 0x10FFFF
                  && (value < 0xD800 || value > 0xDFFF);
    return sequence;
}

} // namespace

std::u32string decodeUtf8(std::string_view text, size_t maxCharacters)
{
    std::u32string out;
    // Each sequence uses at least one byte, so the output never holds more code points than the
    // text has bytes.
    out.reserve(std::min(text.size(), maxCharacters));
    for (size_t at = 0; at < text.size() && out.size() < maxCharacters;) {
        const Sequence sequence = decodeAt(text, at);
        out.push_back(sequence.valid ? sequence.value : kReplacement);
        at += sequence.length;
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const Sequence sequence = decodeAt(text, at);
        if (!sequence.valid)
            return false;
        at += sequence.length;
    }
    return true;
}

void appendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

size_t utf16Length(std::string_view text)
{
    // Counted in place: a bad sequence stands for one replacement character, one unit.
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        const Sequence sequence = decodeAt(text, at);
        // F0 90 80 80 decodes to 0x10000 and counts as two units, a surrogate pair.
        units += sequence.valid && sequence.value > 0xFFFF ? 2 : 1;
        at += sequence.length;
    }
    return units;
}
