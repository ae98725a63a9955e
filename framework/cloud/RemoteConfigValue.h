#pragma once
// One answer of the remote-configuration client, with the ways the framework reads it.

#include "QVExport.h"

#include <string>
#include <vector>

enum class RemoteConfigSource { Static, Default, Remote };

class QV_EXPORT RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(std::string text, RemoteConfigSource source) : text_(std::move(text)), source_(source) {}

    RemoteConfigSource source() const { return source_; }

    // The text; "" for an absent value and for bytes that are not valid UTF-8.
    std::string stringValue() const;
    // True when the text, after leading blanks, a sign and leading zeros, begins with Y, y, T, t
    // or a digit 1 to 9.
    bool boolValue() const;
    // The decimal number at the start of the text, read the same in every locale; 0 when there
    // is none (hex, "inf" and "nan" included).
    double numberValue() const;
    // The text split at every comma; empty pieces dropped, blanks kept.
    std::vector<std::string> listValue() const;

private:
    std::string text_;
    RemoteConfigSource source_ = RemoteConfigSource::Static;
};
