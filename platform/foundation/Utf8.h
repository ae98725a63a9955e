#pragma once
// UTF-8 decoding, checking and encoding, shared by text drawing and property lists.

#include <string>
#include <string_view>

// Code points of UTF-8 text, at most `maxCharacters` of them; each malformed sequence (bad lead or
// continuation byte, cut short, overlong, a surrogate or beyond U+10FFFF) becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text, size_t maxCharacters = std::u32string::npos);
// True when the text holds no malformed sequence.
bool isValidUtf8(std::string_view text);
// The number of UTF-16 code units of the text, as the platform's string length counts: two for a
// code point past U+FFFF, one for each malformed sequence.
size_t utf16Length(std::string_view text);
// Appends the UTF-8 bytes of one code point (at most U+10FFFF).
void appendUtf8(std::string& text, char32_t code);
