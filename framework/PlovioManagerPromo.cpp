// The facade's cross-promotion of the maker's other app: when the host shows its advert icons
// and pop-up, and where a press on an icon leads.

#include "PlovioManager.h"

#include "FrameworkDefaults.h"
#include "FrameworkScreens.h"
#include "HostWindow.h"
#include "cloud/EventSink.h"
#include "promo/BrasslaneAdvertViewController.h"
#include "promo/CrossPromoRoute.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "ui/ViewController.h"

namespace {

RemoteConfigManager& config()
{
    return *RemoteConfigManager::shared();
}

bool defaultsFlag(const char* key)
{
    return UserDefaults::standardUserDefaults()->boolForKey(key);
}

// All flags are set first, then saved with one synchronize.
void setDefaultsFlags(std::initializer_list<const char*> keys)
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    for (const char* key : keys)
        defaults->setBool(key, true);
    saveDefaults("PlovioManager", "the user defaults");
}

// Once that place's icon was pressed it stays hidden, unless the always-show switch is on;
// otherwise the place's own switch decides.
bool shouldShowIcon(const char* pressedKey, bool placeSwitch)
{
    if (defaultsFlag(pressedKey) && !config().configBrasslaneShowIconAdvertsAlways())
        return false;
    return placeSwitch;
}

}  // namespace

bool PlovioManager::shouldShowBrasslaneAdvertInIntroScene() const
{
    return shouldShowIcon(kIntroSceneAdPressedKey, config().configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio());
}

bool PlovioManager::shouldShowBrasslaneAdvertInEndScene() const
{
    return shouldShowIcon(kEndSceneAdPressedKey, config().configShowBrasslaneAdvertInEndScene());
}

bool PlovioManager::brasslaneAlwaysShowIconAdverts() const
{
    return config().configBrasslaneShowIconAdvertsAlways();
}

bool PlovioManager::shouldShowBrasslanePopupOnPlayPress()
{
    // One-shot: the first call sets the flag and returns the remote switch, and later calls return
    // false until didExitIntroScene clears the flag.
    if (defaultsFlag(kShownBrasslanePopupOnPlayPressKey))
        return false;
    setDefaultsFlags({kShownBrasslanePopupOnPlayPressKey});
    return config().configShowBrasslanePopupOnPlayPress();
}

void PlovioManager::showBrasslaneAdvert()
{
    // The event is logged even if presenting later fails.
    EventSink::analytics().logEvent("showBrasslaneAdvert");
    presentFrameworkScene(BrasslaneAdvertViewController::kStoryboardName, BrasslaneAdvertViewController::kSceneIdentifier,
                          hostRootViewController());
}

void PlovioManager::introSceneBrasslaneAdPressed()
{
    // Pressing the intro icon also marks the play-press popup as shown, so it does not appear
    // afterwards.
    setDefaultsFlags({kIntroSceneAdPressedKey, kShownBrasslanePopupOnPlayPressKey});
    openCrossPromoTarget();
}

void PlovioManager::endSceneBrasslaneAdPressed()
{
    setDefaultsFlags({kEndSceneAdPressedKey});
    openCrossPromoTarget();
}

std::string PlovioManager::getBrasslaneIntroSceneAdvertFilename() const
{
    return config().configBrasslaneIntroSceneAdvertFilename();
}

std::string PlovioManager::getBrasslaneEndSceneAdvertFilename() const
{
    return config().configBrasslaneEndSceneAdvertFilename();
}

void PlovioManager::openCrossPromoTarget()
{
    // The route depends on whether getCrossPromoUIImage last returned the placeholder icon.
    const CrossPromoRoute route = routeCrossPromoTarget(config().configCrossPromoTargetUrl(), crossPromoPlaceholderWasUsed_);
    switch (route.kind) {
    case CrossPromoRoute::Kind::StoreSheet:
        // The root screen may be null when the host has no window; the store method receives it as
        // is.
        openStoreProductWithiTunesItemIdentifier(route.target, hostRootViewController());
        break;
    case CrossPromoRoute::Kind::OpenURL:
        Application::sharedApplication().openURL(route.target);
        break;
    case CrossPromoRoute::Kind::Nothing:
        // This route opens nothing; only the log records the press.
        lmLog("PlovioManager: the cross-promotion link leads nowhere trusted");
        break;
    }
}
