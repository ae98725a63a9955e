#pragma once
// Reads a layout file's JSON text without building it, and says whether it keeps within the
// bounds of LayoutFile: how deep it nests, how many values, views and bytes of one string it
// holds. Run before the document is built, so that a hostile file costs no memory.

#include <string>

// "" when `text` is well-formed JSON within the bounds, else the reason ("malformed JSON",
// "holds more than 65536 values", ...).
std::string layoutTextProblem(const std::string& text);
