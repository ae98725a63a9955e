/*
 * Decodes UTF-8 into UTF-16 code units in one pass: the lead byte announces a length and payload
 * bits, continuation bytes are checked and folded in, and the code point is written as one unit or
 * a surrogate pair.
 */
#include "support/lmUTF16.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The sequence length a lead byte announces and its payload bits; 0 for a byte that cannot lead.
int sequenceLength(uint8_t lead, uint32_t& code)
{
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        code = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        code = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        code = lead & 0x07;
        return 4;
    }
    // Continuation bytes, the overlong leads 0xC0 and 0xC1, and 0xF5 up, whose code points pass
    // 0x10FFFF, start nothing.
    return 0;
}

// The smallest code point each length may encode (longer encodings are malformed).
constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};

void append(std::u16string& out, uint32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    // Example: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

} // namespace

std::u16string lmUTF16FromUTF8(std::string_view text)
{
    std::u16string out;
    // Every input byte yields at most one unit, so this reservation is never outgrown.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t code = 0;
        const int length = sequenceLength(static_cast<uint8_t>(text[i]), code);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms such as E0 80 80, which decodes to 0, and encoded surrogates.
        valid = valid && code >= kMinimum[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.push_back(kReplacement);
            // Only the lead byte is consumed, so the bytes after it are examined again: a
            // truncated E2 82 gives two replacements.
            ++i;
            continue;
        }
        append(out, code);
        i += length;
    }
    return out;
}
