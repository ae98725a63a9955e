// The facade's rating rules and its links to the store.

#include "PlovioManager.h"

#include "FrameworkDefaults.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/UserDefaults.h"
#include "services/StoreReviewController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The store page is this prefix followed by the app id's digits, which storePageURL checks first.
constexpr const char* kStorePageBase = "itms-apps://apps.store/app/id";
constexpr std::size_t kLongestAppId = 19;  // the digits of the largest 64-bit number

RemoteConfigManager& config()
{
    return *RemoteConfigManager::shared();
}

// Removes the overlay that openStoreProductWithiTunesItemIdentifier put on the controller's view,
// animated.
void hideProgress(ViewController* controller)
{
    ProgressOverlay::hideOverlayForView(controller->view(), true);
}

}  // namespace

bool PlovioManager::grafonaIsEarlyRatingPromptEnabled() const
{
    return config().configGrafonaEarlyRatingPromptEnabled();
}

bool PlovioManager::grafonaIsOnSaveRatingPromptEnabled() const
{
    return config().configGrafonaOnSaveRatingPromptEnabled();
}

bool PlovioManager::grafonaIsFourResumesRatingPromptEnabled() const
{
    return config().configGrafonaFourResumesRatingPromptEnabled();
}

void PlovioManager::showRatingPrompt()
{
    requestReview();
}

void PlovioManager::requestReview() const
{
    StoreReviewController::requestReview();
}

bool PlovioManager::completedOnce() const
{
    // When remote config does not require a finished playthrough, every caller treats the user as
    // having completed once.
    if (!config().configPlovioEnsureCompletedOncePriorToReview())
        return true;
    // The flag is written by endSceneHomeButtonPressed; it reads false until then.
    return UserDefaults::standardUserDefaults()->boolForKey(kHasReachedEndSceneKey);
}

void PlovioManager::addedCrumbs()
{
    // The increment returns the new total, which is kept across launches under kNumCrumbsAddedKey.
    const int64_t count = UserDefaults::standardUserDefaults()->incrementIntegerForKey(kNumCrumbsAddedKey);
    // The check is >=, so once the threshold is met every later crumb asks for a review again, as
    // long as completedOnce and the remote switch hold.
    if (count >= kCrumbsBeforeReview && completedOnce() && config().configEnableReviewPromptOnCrumbs())
        requestReview();
    // The count is saved after the review check, so the prompt sees the total that includes this
    // crumb.
    saveDefaults("PlovioManager", kNumCrumbsAddedKey);
}

void PlovioManager::endSceneHomeButtonPressed()
{
    // The prompt here does not depend on completedOnce, and the flag below is stored only after
    // it.
    if (config().configEnableReviewPromptOnHomeButton())
        requestReview();
    // Marks the end scene as reached, which opens completedOnce for addedCrumbs and
    // reviewOnResume.
    storeDefault("PlovioManager", kHasReachedEndSceneKey, true);
}

void PlovioManager::reviewOnResume() const
{
    if (!completedOnce())
        return;
    // No review is asked while the intro scene is on screen, even for a user who completed once.
    if (isInIntroScene())
        return;
    if (config().configEnableReviewPromptOnResume())
        requestReview();
}

void PlovioManager::openStoreProductWithiTunesItemIdentifier(const std::string& identifier, ViewController* viewController)
{
    if (!viewController) {
        lmLog("PlovioManager: no screen to present the store sheet from");
        return;
    }
    // The controller is held in an LMRef so the load's completion and the guard timer, which both
    // capture it, can still reach it after this returns.
    LMRef<ViewController> presenter(viewController);
    ProgressOverlay::showOverlayAddedTo(presenter->view(), true);
    LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
    // The facade is the sheet's delegate, so productViewControllerDidFinish dismisses it.
    sheet->setDelegate(this);
    lmLog("%s", lmLoggable(identifier).c_str());
    // The completion presents the sheet only when the product loaded, and removes the overlay
    // either way.
    sheet->loadProductWithParameters({{kStoreProductParameterITunesItemIdentifier, identifier}},
                                     [presenter, sheet](bool loaded, const std::optional<PlatformError>&) {
                                         if (loaded)
                                             presenter->presentViewController(sheet.get(), true);
                                         hideProgress(presenter.get());
                                     });
    // Whichever of the load and this guard comes second finds the indicator gone already.
    RunLoop::main()->scheduleTimer(kStoreSheetGuardSeconds, false, [presenter](Timer&) { hideProgress(presenter.get()); });
}

void PlovioManager::productViewControllerDidFinish(StoreProductViewController& controller)
{
    controller.dismissViewController(true);
}

std::optional<std::string> PlovioManager::storePageURL(const std::string& appId)
{
    // Each byte goes through unsigned char because std::isdigit is undefined for negative char
    // values.
    const bool digitsOnly = std::all_of(appId.begin(), appId.end(), [](unsigned char c) { return std::isdigit(c); });
    // Example: "123456" gives kStorePageBase followed by "123456"; "", "12a" or a 20-digit id give
    // nothing.
    if (appId.empty() || appId.size() > kLongestAppId || !digitsOnly)
        return std::nullopt;
    return kStorePageBase + appId;
}

void PlovioManager::openOwnAppStorePage()
{
    const std::string bundleId = Bundle::mainBundle().bundleIdentifier();
    // The catalogue comes from remote config; when it cannot be read there is no entry to look up.
    const std::optional<std::vector<PlovioItem>> items = config().getPlovioItemsArray();
    if (bundleId.empty() || !items)
        return;
    // The first catalogue entry whose bundleId equals this app's bundle identifier supplies the
    // store id.
    auto entry = std::find_if(items->begin(), items->end(), [&](const PlovioItem& item) { return item.bundleId == bundleId; });
    if (entry == items->end())
        return;
    const std::optional<std::string> url = storePageURL(entry->appId);
    if (!url) {
        lmLog("PlovioManager: the catalogue's app id for %s is no store id", lmLoggable(bundleId).c_str());
        return;
    }
    Application& application = Application::sharedApplication();
    // Nothing opens when the application reports it cannot handle the URL.
    if (!application.canOpenURL(*url))
        return;
    // atoi reads the leading digits of the version, so "12.4" gives 12, and the message is logged
    // only from 10 upward.
    if (std::atoi(DeviceProfile::current().systemVersion.c_str()) >= 10)
        lmLog("opening url");
    application.openURL(*url);
}
