/*
 * Each reading starts from stringValue, so text that is not valid UTF-8 reads as "", false, 0 or
 * no pieces; PropertyValue and nonEmptyPieces do the converting.
 */
#include "cloud/RemoteConfigValue.h"

#include "foundation/PropertyValue.h"
#include "foundation/StringPieces.h"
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
    return nonEmptyPieces(stringValue(), ',');
}
