#pragma once
// Percent-encoding for the parts of a URL built from outside values: every byte but the
// unreserved set (letters, digits, "-", ".", "_", "~") becomes "%XX" with upper-case hex.

#include <string>
#include <string_view>

std::string percentEncode(std::string_view text);
