#pragma once
// Text cut into pieces at a separator, as lists in settings and identifiers are read, and names
// compared as ASCII without regard to case.

#include <string>
#include <string_view>
#include <vector>

// The pieces between the separators, in order; empty pieces dropped, everything else kept.
std::vector<std::string> nonEmptyPieces(std::string_view text, char separator);

// `text` with the ASCII letters in lower case; other bytes (UTF-8 among them) as they are.
std::string asciiLowerCase(std::string_view text);
