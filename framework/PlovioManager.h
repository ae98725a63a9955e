#pragma once
// The framework's facade: the one object through which a host reaches the framework. The host
// asks for the shared instance and calls `setup` once at launch; from then on the facade keeps
// remote configuration fresh, ticks the widget countdown every second and answers the host's
// rating questions. Main thread.

#include "QVExport.h"

#include "LMObject.h"
#include "app/ApplicationDelegate.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "services/Keychain.h"
#include "services/StoreProductViewController.h"

#include <optional>
#include <cstdint>
#include <string>

class ViewController;

class QV_EXPORT PlovioManager : public LMObject, public StoreProductViewControllerDelegate {
public:
    // The one facade, made on first use. It needs the host's application delegate and the
    // framework's resource folder; without either it stays disabled (logged): `setup` then
    // does nothing.
    static PlovioManager* shared();
    // Forgets the facade, its observers and timer, and the intro-scene flag, as in a new
    // process (tests).
    static void purgeShared();

    bool isEnabled() const { return enabled_; }
    bool isIpad() const { return isIpad_; }
    const std::optional<Bundle>& frameworkBundle() const { return frameworkBundle_; }
    ApplicationDelegate* appDelegate() const { return appDelegate_.get(); }
    const std::string& widgetSecondsRemainingString() const { return widgetSecondsRemainingString_; }
    Timer* widgetTimer() const { return widgetTimer_.get(); }

    // Whether the host is in its intro scene; one value per process.
    static bool isInIntroScene();
    static void setInIntroScene(bool inIntroScene);

    // --- Life cycle -----------------------------------------------------------------------------
    // Once, from the host's launch: the cloud client, remote configuration, the observers, the
    // widget countdown and its one-second timer, the shared keychain mark.
    void setup();
    // The host's return to the foreground: a fresh fetch, then the review-on-resume rule.
    void applicationWillEnterForeground();
    void widgetStatusUpdatedNotificationReceived(const Notification&);
    // The consent hook: marks the terms accepted in the shared keychain.
    void GDPRAcceptedNotificationReceived(const Notification&);
    // The user's stored acceptance of the consent prompt.
    bool isGDPRAccepted() const;
    // The consent screen is opened by the hosts that want it; the facade shows nothing.
    void showGDPRPrompt() {}
    // No consent-location service here: the location is unknown, which counts as inside.
    bool isUserInEEA() const { return true; }
    void testFunction() const;
    // The countdown tick: the widget's text from the next launch time, then "WidgetTimerUpdated".
    void updateWidgetCountdown();

    // --- Rating -------------------------------------------------------------------------------
    bool grafonaIsEarlyRatingPromptEnabled() const;
    bool grafonaIsOnSaveRatingPromptEnabled() const;
    bool grafonaIsFourResumesRatingPromptEnabled() const;
    // The store's review request, unconditionally.
    void showRatingPrompt();
    // Counts one crumb (the count stops at the largest integer); from the seventh on, a review
    // request while the switches allow it.
    void addedCrumbs();
    // A review request when its switch is on, then marks the end scene reached.
    void endSceneHomeButtonPressed();
    bool shouldShowRatingPromptOnReturnHomeButton() const { return true; }
    // The store's sheet for another app, presented by `viewController` once loaded, with a
    // progress indicator that never stays longer than kStoreSheetGuardSeconds.
    void openStoreProductWithiTunesItemIdentifier(const std::string& identifier, ViewController* viewController);
    void productViewControllerDidFinish(StoreProductViewController& controller) override;
    // The running app's store page, from the catalogue entry of its bundle identifier.
    void openOwnAppStorePage();

    // The store page of an app id: nothing unless the id is 1 to 19 digits.
    static std::optional<std::string> storePageURL(const std::string& appId);

    // --- Support and legal pages ---
    // Each opens its page of the maker's site in the system's browser, then logs its line.
    static void termsButtonPressed();
    static void privacyButtonPressed();
    void supportButtonPressed() const;

    static constexpr const char* kKeychainService = "plovio_prefs";
    static constexpr const char* kKeychainAccessGroup = "net.plovio.shared";
    static constexpr const char* kIsExistingPortfolioUserKey = "kIsExistingOstrevanPortfolioUser";
    static constexpr const char* kTermsHaveBeenAcceptedKey = "kTermsHaveBeenAccepted";
    static constexpr const char* kGDPRAcceptedKey = "kGDPRAccepted";
    static constexpr const char* kHasReachedEndSceneKey = "kHasReachedEndScene";
    static constexpr const char* kNumCrumbsAddedKey = "kNumCrumbsAdded";
    static constexpr int64_t kCrumbsBeforeReview = 7;
    static constexpr double kWidgetTimerInterval = 1.0;
    static constexpr double kStoreSheetGuardSeconds = 6.0;
    // The maker's web site: its pages, events and the icon store live under it.
    static constexpr const char* kMakerSite = "https://www.ostrevan.net";

protected:
    PlovioManager();

private:
    void requestReview() const;
    void reviewOnResume() const;
    bool completedOnce() const;
    void storeMark(const char* key);

    bool enabled_ = false;
    bool isIpad_ = false;
    std::optional<Bundle> frameworkBundle_;
    LMRef<ApplicationDelegate> appDelegate_;
    std::string widgetSecondsRemainingString_;
    LMRef<Timer> widgetTimer_;
    Keychain keychain_{kKeychainService, kKeychainAccessGroup};
    ObserverToken widgetStatusObserver_;
    ObserverToken consentObserver_;
};
