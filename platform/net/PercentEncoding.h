#pragma once
// Percent-encoding for the parts of a URL built from outside values: every byte but the
// unreserved set (letters, digits, "-", ".", "_", "~") and the characters in `keep` becomes
// "%XX" with upper-case hex.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string percentEncode(std::string_view text, std::string_view keep = {});

// The characters besides the unreserved ones that may stand unencoded in a query value without
// making the URL invalid: the sub-delimiters and ":" (the platform's host-allowed set without
// the brackets, which a query may not hold).
inline constexpr std::string_view kQueryValueKeep = "!$&'()*+,;=:";

// Two lower-case hex digits per byte.
std::string hexEncode(const uint8_t* bytes, size_t count);
