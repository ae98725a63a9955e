#pragma once
// Reading and writing property-list files (XML and binary).

#include "PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

enum class PropertyListFormat { Xml, Binary };

// Parses XML or binary property-list bytes. Malformed, truncated or too deeply nested input
// answers nothing and, when `error` is given, a one-line reason; it never crashes.
std::optional<PropertyValue> parsePropertyList(std::string_view bytes, std::string* error = nullptr);
// Reads and parses a file; a missing or unreadable file is an error like a malformed one.
std::optional<PropertyValue> readPropertyListFile(const std::string& path, std::string* error = nullptr);

// The bytes of `value` in the given format.
std::string serializePropertyList(const PropertyValue& value, PropertyListFormat format = PropertyListFormat::Xml);
// Writes atomically (see writeFileAtomically); answers false and logs when it could not.
[[nodiscard]] bool writePropertyListFile(const PropertyValue& value, const std::string& path,
                                         PropertyListFormat format = PropertyListFormat::Xml);
