#pragma once
// Our own reader of the binary property-list format ("bplist00"), bounds-checked throughout:
// every offset, count and reference is checked against the input before it is used, reference
// cycles and runaway sharing are refused.

#include "PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kBinaryPropertyListMagic = "bplist00";

std::optional<PropertyValue> parseBinaryPropertyList(std::string_view bytes, std::string& error);
