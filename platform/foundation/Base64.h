#pragma once
// Base64 encoding, standard alphabet with "=" padding (RFC 4648).

#include <cstddef>
#include <string>
#include <string_view>

// `lineLength` > 0 breaks the text into lines of that many characters (rounded down to a
// multiple of 4), each followed by `lineEnd`, the last one included; 0 gives one line without an
// ending.
std::string base64Encode(std::string_view bytes, size_t lineLength = 0, std::string_view lineEnd = "\r\n");
