/*
 * Performs the catalogue lookups without logging, widget hiding or icon fetching. It gives a
 * launch name by bundle-identifier substring and the widget's Y location by exact bundle
 * identifier, and it yields no app icons.
 */
#include "PlovioManager.h"

#include "remoteconfig/RemoteConfigManager.h"

#include <algorithm>

std::string PlovioManager::getLaunchNameForAppWithBundleIdSubstring(const std::string& substring) const
{
    const std::optional<std::vector<PlovioItem>> items = RemoteConfigManager::shared()->getPlovioItemsArray();
    // An empty substring would match the first entry through find, so it yields an empty name
    // instead.
    if (!items || substring.empty())
        return "";
    auto entry = std::find_if(items->begin(), items->end(),
                              [&](const PlovioItem& item) { return item.bundleId.find(substring) != std::string::npos; });
    return entry == items->end() ? "" : entry->launchScreenTitle;
}

double PlovioManager::getWidgetYLocation() const
{
    const std::string bundleId = Bundle::mainBundle().bundleIdentifier();
    const std::optional<std::vector<PlovioItem>> items = RemoteConfigManager::shared()->getPlovioItemsArray();
    if (bundleId.empty() || !items)
        return -1;
    auto entry = std::find_if(items->begin(), items->end(), [&](const PlovioItem& item) { return item.bundleId == bundleId; });
    return entry == items->end() ? -1 : double(entry->widgetYLocation);
}

LMRef<Image> PlovioManager::downloadMissingAppIcons(const std::string&)
{
    // No icon is produced for any filename.
    return nullptr;
}
