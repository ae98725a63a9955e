// The facade's lookups in the app catalogue, the app icons and the cross-promotion icon.

#include "PlovioManager.h"

#include "remoteconfig/RemoteConfigManager.h"

#include "Log.h"
#include "ui/ImageNamed.h"
#include "ui/View.h"

#include <algorithm>

namespace {

// Fetched anew from remote config on each call; nothing when the config holds no list.
std::optional<std::vector<PlovioItem>> catalogue()
{
    return RemoteConfigManager::shared()->getPlovioItemsArray();
}

}  // namespace

std::string PlovioManager::getLaunchNameForAppWithBundleIdSubstring(const std::string& substring) const
{
    lmLog("%s", "");
    const std::optional<std::vector<PlovioItem>> items = catalogue();
    // An empty substring is refused up front because find("") matches at position 0, which would
    // select the first entry.
    if (!items || substring.empty())
        return "";
    // The first entry containing the substring wins; for example, "game" matches "x.game.one"
    // before a later "y.game".
    auto entry = std::find_if(items->begin(), items->end(),
                              [&](const PlovioItem& item) { return item.bundleId.find(substring) != std::string::npos; });
    return entry == items->end() ? "" : entry->launchScreenTitle;
}

// Hides the widget's tab: the widget shows it again when it wants it.
double PlovioManager::getWidgetYLocation() const
{
    if (widgetView_)
        widgetView_->setHidden(true);
    lmLog("%s", "");
    const std::string bundleId = Bundle::mainBundle().bundleIdentifier();
    const std::optional<std::vector<PlovioItem>> items = catalogue();
    // -1 means no location: there is no bundle identifier, no catalogue, or no matching entry.
    if (bundleId.empty() || !items)
        return -1;
    // An exact match, unlike the substring match of the launch-name lookup.
    auto entry = std::find_if(items->begin(), items->end(), [&](const PlovioItem& item) { return item.bundleId == bundleId; });
    return entry == items->end() ? -1 : double(entry->widgetYLocation);
}

LMRef<Image> PlovioManager::getCrossPromoUIImage()
{
    // Records which image was returned; openCrossPromoTarget reads crossPromoPlaceholderWasUsed_
    // to route a press on the icon.
    if (Image* icon = RemoteConfigManager::shared()->crossPromoIconImageView()->image()) {
        crossPromoPlaceholderWasUsed_ = false;
        return LMRef<Image>(icon);
    }
    crossPromoPlaceholderWasUsed_ = true;
    // The placeholder comes from the framework bundle, and is null when that bundle was not found.
    return frameworkBundle_ ? imageNamed(kPlaceholderIconName, *frameworkBundle_) : nullptr;
}

LMRef<Image> PlovioManager::downloadMissingAppIcons(const std::string& iconFilename)
{
    return appIconCache_.iconNamed(iconFilename);
}
