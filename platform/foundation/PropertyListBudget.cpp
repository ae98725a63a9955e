/*
 * Counts a list's values and binary-form bytes against the shared bounds; each add answers false
 * once a bound is passed, and only the first reason is kept for refusal.
 */
#include "PropertyListBudget.h"

#include "Utf8.h"

#include <algorithm>
#include <string>

bool PropertyListBudget::refuse(const char* reason)
{
    if (!refusal_)
        refusal_ = reason;
    return false;
}

bool PropertyListBudget::addValue()
{
    if (++values_ > kMaxPropertyListValues)
        return refuse("too many values");
    return addBytes(kValueHeadBytes);
}

bool PropertyListBudget::addBytes(uint64_t count)
{
    static const std::string tooLarge = "larger than " + std::to_string(kMaxPropertyListFileBytes) + " bytes once read";
    // Compared with the room left, which cannot go below zero because bytes_ never passes the
    // bound, so a huge count cannot overflow the sum.
    if (count > kMaxPropertyListFileBytes - bytes_)
        return refuse(tooLarge.c_str());
    bytes_ += count;
    return true;
}

bool PropertyListBudget::addString(std::string_view utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    // Non-ASCII text is counted at two bytes per UTF-16 unit.
    return addBytes(ascii ? utf8.size() : 2 * uint64_t{utf16Length(utf8)});
}
