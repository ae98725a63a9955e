#pragma once
// What one property list may hold once read, counted while it is read or before it is written, so
// that a reader stops as soon as a list passes a bound and the program never holds or writes a
// list that it would not read back. A value shared by several references counts at each of them:
// read, it becomes that many copies.
//
// The size counted is what the list would take in the binary form with a copy of every value at
// each reference: each value's head (see kValueHeadBytes) and the bytes of its string or data.
// Sharing only makes the real binary form smaller, so a list within the budget can always be saved
// in a file no larger than kMaxPropertyListFileBytes, which the next start reads.

#include "PropertyList.h"

#include <cstdint>
#include <string_view>

class PropertyListBudget {
public:
    // One more value, at one more reference. False (see refusal) past kMaxPropertyListValues or the size.
    [[nodiscard]] bool addValue();
    // The bytes of a string or data value in the binary form.
    [[nodiscard]] bool addBytes(uint64_t count);
    // A string, kept in the binary form in ASCII when it can be, else in UTF-16.
    [[nodiscard]] bool addString(std::string_view utf8);

    // Why the list passed the budget, or null.
    const char* refusal() const { return refusal_; }

    // The binary form's magic and trailer.
    static constexpr uint64_t kFrameBytes = 8 + 32;
    // A value's marker, up to eight bytes of number or length, and its three-byte offset and one
    // three-byte reference to it, in a file below 16 MiB with fewer than 16 Mi objects.
    static constexpr uint64_t kValueHeadBytes = 1 + 8 + 3 + 3;

private:
    bool refuse(const char* reason);

    size_t values_ = 0;
    uint64_t bytes_ = kFrameBytes;
    const char* refusal_ = nullptr;
};
