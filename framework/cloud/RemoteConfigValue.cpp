#include "cloud/RemoteConfigValue.h"

#include "foundation/PropertyValue.h"
#include "foundation/Utf8.h"

std::string RemoteConfigValue::stringValue() const
{
    return isValidUtf8(text_) ? text_ : std::string();
}

bool RemoteConfigValue::boolValue() const
{
    return PropertyValue(stringValue()).boolValue();
}

double RemoteConfigValue::numberValue() const
{
    return PropertyValue(stringValue()).doubleValue();
}

std::vector<std::string> RemoteConfigValue::listValue() const
{
    std::vector<std::string> pieces;
    const std::string text = stringValue();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}
