#pragma once
// Text cut into pieces at a separator, as lists in settings and identifiers are read.

#include <string>
#include <string_view>
#include <vector>

// The pieces between the separators, in order; empty pieces dropped, everything else kept.
std::vector<std::string> nonEmptyPieces(std::string_view text, char separator);
