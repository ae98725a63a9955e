#pragma once
// UTF-8 to UTF-16 code units, as the labels index their characters.

#include <string>
#include <string_view>

// Malformed or truncated sequences become U+FFFD, one per offending byte.
std::u16string lmUTF16FromUTF8(std::string_view text);
