#pragma once
// Reading the configuration server's reply: a JSON object whose string members are the values.

#include "QVExport.h"

#include <map>
#include <string>

// The string members of the JSON object in `body`; other members and those whose name or value
// holds a NUL are skipped (the first few logged by name, the rest counted).
// False, with `error` set and `values` untouched, when the body is not a JSON object.
QV_EXPORT bool parseRemoteConfigReply(const std::string& body, std::map<std::string, std::string>& values,
                                      std::string& error);
