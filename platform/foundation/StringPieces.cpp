/*
 * Splits text at a separator and lower-cases ASCII. For example, "a,,b," split at ',' gives "a"
 * and "b": the loop runs while `start` is at most the size, so a trailing separator ends on an
 * empty piece, which is dropped.
 */
#include "StringPieces.h"

#include <cctype>

std::vector<std::string> nonEmptyPieces(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string asciiLowerCase(std::string_view text)
{
    std::string lower;
    lower.reserve(text.size());
    for (const unsigned char c : text)
        lower += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    return lower;
}
