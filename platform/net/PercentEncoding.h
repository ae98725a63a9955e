#pragma once
// Percent-encoding for the parts of a URL built from outside values: every byte but the
// unreserved set (letters, digits, "-", ".", "_", "~") becomes "%XX" with upper-case hex.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string percentEncode(std::string_view text);

// Two lower-case hex digits per byte.
std::string hexEncode(const uint8_t* bytes, size_t count);
