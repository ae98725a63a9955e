#pragma once
// Reading and writing property-list files (XML and binary).

#include "PropertyValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class PropertyListFormat { Xml, Binary };

// Property lists hold settings and small descriptions, a few hundred values at most; a list with
// more values (XML elements, binary objects read) than this is refused. The library's XML reader
// takes time that grows faster than the count (a hundred thousand values take about a quarter of
// a second, a million half a minute), so this bound keeps every read short.
inline constexpr size_t kMaxPropertyListValues = 100'000;
// Deeper lists are refused rather than risking the stack.
inline constexpr int kMaxPropertyListDepth = 256;

// Parses XML or binary property-list bytes. Malformed, truncated, too deeply nested input, one
// with too many values or one larger once read than a list file may be (see PropertyListBudget.h)
// answers nothing and, when `error` is given, a one-line reason; it never crashes.
std::optional<PropertyValue> parsePropertyList(std::string_view bytes, std::string* error = nullptr);
// A larger file is refused before it is read, so that a stray huge file in the user's folder
// cannot take all memory or hold up the start: reading costs some tenths of a second per ten
// mebibytes. The largest list the program saves, the activated remote configuration, comes
// from a reply of at most one mebibyte. A list read is no larger than this either, once its
// shared values are copied, and no larger list is written.
inline constexpr size_t kMaxPropertyListFileBytes = size_t(8) << 20;

// Reads and parses a file; a missing, unreadable or too large file is an error like a malformed one.
std::optional<PropertyValue> readPropertyListFile(const std::string& path, std::string* error = nullptr);

// The bytes of `value` in the given format.
std::string serializePropertyList(const PropertyValue& value, PropertyListFormat format = PropertyListFormat::Xml);
// Whether the XML form keeps every key and string of `value` as it is (see below).
bool xmlFormHolds(const PropertyValue& value);
// Writes atomically (see writeFileAtomically); answers false and logs when it could not. A key or
// string holding NUL is refused, since neither form keeps it whole, and so is a list that would
// not be read back: too deep, with too many values or too large once read. A list with text that
// XML cannot carry as it is (control characters other than tab and line feed, U+FFFE, U+FFFF,
// malformed UTF-8), or whose XML form is larger than a list file may be, is written in the binary
// form instead, which every reader here takes.
[[nodiscard]] bool writePropertyListFile(const PropertyValue& value, const std::string& path,
                                         PropertyListFormat format = PropertyListFormat::Xml);
