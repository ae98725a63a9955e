#pragma once
// Text shown to the user, looked up by its English text in a string table. Without a table (or
// when the table has no entry) the default comes back, or the key itself when the default is
// empty, as on the phone.

#include <functional>
#include <optional>
#include <string>

std::string localizedString(const std::string& key, const std::string& defaultValue = "",
                            const std::string& table = "");

// The table lookup: answers the translation of `key` in `table`, or nothing. An empty function
// removes the table. Main thread.
using LocalizedStringTable = std::function<std::optional<std::string>(const std::string& key, const std::string& table)>;
void setLocalizedStringTable(LocalizedStringTable lookup);
