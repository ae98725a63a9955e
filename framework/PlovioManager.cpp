/*
 * Implements the facade as a lazily created singleton whose constructor decides once whether the
 * framework is enabled. It is enabled only when the framework bundle and the host's application
 * delegate both exist. setup then configures the cloud client and remote config, subscribes to
 * status and consent notifications, and starts a repeating main-run-loop timer that recomputes the
 * widget countdown text. The intro-scene flag lives at file scope, apart from the instance.
 */
#include "PlovioManager.h"

#include "FrameworkBundle.h"
#include "FrameworkDefaults.h"
#include "FrameworkNotifications.h"
#include "cloud/CloudApp.h"
#include "remoteconfig/RemoteConfigManager.h"
#include "widget/WidgetCountdown.h"

#include "LMSingleton.h"
#include "Log.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/UserDefaults.h"
#include "foundation/VisibleChanges.h"
#include "foundation/WallClock.h"

#include <chrono>

namespace {

// Holds the single facade: shared() creates it on first call and purgeShared() drops it.
constinit LMSingleton<PlovioManager> gShared;
// Kept outside the instance, so it can be read before the facade exists; purgeShared resets it to
// false.
bool gIsInIntroScene = false;  // main thread

}  // namespace

PlovioManager* PlovioManager::shared()
{
    return gShared.instance([] { return LMRef<PlovioManager>::adopt(new PlovioManager); });
}

void PlovioManager::purgeShared()
{
    // The timer's callback captures the raw this pointer, so the timer is invalidated before the
    // instance is released.
    if (PlovioManager* manager = gShared.peek(); manager && manager->widgetTimer_)
        manager->widgetTimer_->invalidate();
    gShared.purge();
    gIsInIntroScene = false;
}

bool PlovioManager::isInIntroScene()
{
    return gIsInIntroScene;
}

void PlovioManager::setInIntroScene(bool inIntroScene)
{
    gIsInIntroScene = inIntroScene;
}

PlovioManager::PlovioManager()
{
    gShared.refuseSecond();
    // Decides later which widget scene, tablet or phone, addWidget loads.
    isIpad_ = DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
    frameworkBundle_ = FrameworkBundle::find();
    appDelegate_ = LMRef<ApplicationDelegate>(Application::sharedApplication().delegate());
    if (!frameworkBundle_)
        lmLog("PlovioManager: the framework's resources (%s) are missing; the framework stays off", FrameworkBundle::kFolderName);
    else if (!appDelegate_)
        lmLog("PlovioManager: the host has no application delegate; the framework stays off");
    // Both must be present; otherwise setup returns early and nothing is observed or scheduled.
    enabled_ = frameworkBundle_ && appDelegate_;
}

void PlovioManager::setup()
{
    lmLog("PlovioManager - doSetup");
    lmLog("%s", "");
    if (!enabled_) {
        lmLog("PlovioManager: not set up: the framework is off");
        return;
    }
    CloudApp::configure();
    RemoteConfigManager::shared()->setupRemoteConfig();
    NotificationCenter& center = *NotificationCenter::defaultCenter();
    // The callbacks capture the raw this pointer; the returned tokens are kept as members of the
    // facade.
    widgetStatusObserver_ = center.addObserver(kWidgetStatusUpdatedNotification, nullptr,
                                               [this](const Notification& n) { widgetStatusUpdatedNotificationReceived(n); });
    consentObserver_ = center.addObserver(kGDPRAcceptedNotification, nullptr,
                                          [this](const Notification& n) { GDPRAcceptedNotificationReceived(n); });
    // One tick right away, so the text is current before the first timer fire a second later.
    updateWidgetCountdown();
    // A repeated setup replaces the earlier timer instead of leaving two ticking.
    if (widgetTimer_)
        widgetTimer_->invalidate();
    // Not a reference: the facade holds the timer, and invalidates it before it goes.
    widgetTimer_ = RunLoop::main()->scheduleTimer(kWidgetTimerInterval, true, [this](Timer&) { updateWidgetCountdown(); });
    // Without a launch time the countdown shows nothing: its tick must not draw a frame.
    widgetTimer_->setCountsAsVisibleChange(false);
    // A failed keychain write is only logged by storeMark.
    storeMark(kIsExistingPortfolioUserKey);
    saveDefaults("PlovioManager", "the user defaults");
}

void PlovioManager::applicationWillEnterForeground()
{
    RemoteConfigManager::shared()->refresh();
    lmLog("Application Will Enter Foreground");
    reviewOnResume();
}

void PlovioManager::widgetStatusUpdatedNotificationReceived(const Notification&)
{
    updateWidgetCountdown();
}

void PlovioManager::GDPRAcceptedNotificationReceived(const Notification&)
{
    lmLog("GDPRAcceptedNotificationReceived");
    storeMark(kTermsHaveBeenAcceptedKey);
    saveDefaults("PlovioManager", "the user defaults");
}

bool PlovioManager::isGDPRAccepted() const
{
    return UserDefaults::standardUserDefaults()->boolForKey(kGDPRAcceptedKey);
}

void PlovioManager::testFunction() const
{
    lmLog("PlovioManager - testFunction");
}

void PlovioManager::updateWidgetCountdown()
{
    // Without a launch time the previous text stays and no update is posted.
    const std::optional<double> launch = RemoteConfigManager::shared()->configQVWidgetNextAppLaunchTimestamp();
    if (!launch)
        return;
    // The countdown input is the launch time minus the current time; for example, 1000 − 940 gives
    // 60 for widgetCountdownText to format.
    widgetSecondsRemainingString_ = widgetCountdownText(*launch - WallClock::date());
    VisibleChanges::note();
    NotificationCenter::defaultCenter()->post(kWidgetTimerUpdatedNotification);
}

void PlovioManager::storeMark(const char* key)
{
    // A failure is logged only; nothing retries it.
    if (!keychain_.setBool(key, true))
        lmLog("PlovioManager: could not store %s in the shared keychain", key);
}
