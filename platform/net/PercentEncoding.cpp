/*
 * Builds percent-encoded and hex text byte by byte. Each byte outside the unreserved set and keep
 * becomes three characters, so a space gives %20.
 */
#include "PercentEncoding.h"

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

} // namespace

std::string percentEncode(std::string_view text, std::string_view keep)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const unsigned char c : text) {
        if (isUnreserved(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
            encoded += static_cast<char>(c);
            continue;
        }
        encoded += '%';
        // The high nibble comes first: the UTF-8 bytes C3 A9 become %C3%A9.
        encoded += kHex[c >> 4];
        encoded += kHex[c & 0xF];
    }
    return encoded;
}

// Each byte gives two lower-case digits, high nibble first: 0xAB gives ab.
std::string hexEncode(const uint8_t* bytes, size_t count)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}
