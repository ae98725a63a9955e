/*
 * Keeps one process-wide lookup; with no table or no entry, localizedString("Cancel") answers the
 * default, or "Cancel" itself when the default is empty.
 */
#include "LocalizedString.h"

namespace {

LocalizedStringTable gTable;

} // namespace

std::string localizedString(const std::string& key, const std::string& defaultValue, const std::string& table)
{
    if (gTable) {
        if (std::optional<std::string> found = gTable(key, table))
            return *found;
    }
    return defaultValue.empty() ? key : defaultValue;
}

void setLocalizedStringTable(LocalizedStringTable lookup)
{
    gTable = std::move(lookup);
}
