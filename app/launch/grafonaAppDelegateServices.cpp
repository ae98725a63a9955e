// The delegate's life-cycle mapping, resume counter, push and notification handling, and the
// services the screens call.

#include "launch/grafonaAppDelegate.h"
#include "launch/RemoteNotification.h"
#include "launch/StoreSheet.h"

#include "effects/ImageConversions.h"
#include "scene/HelloWorld.h"

#include "PlovioManager.h"

#include "director/LMDirector.h"
#include "echora/SimpleAudioEngine.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "net/HTTPTransfer.h"
#include "services/StoreReviewController.h"

#include <cmath>
#include <utility>

namespace {

constexpr int64_t kSimulatorPushErrorCode = 3010;
constexpr double kPushRequestTimeout = 60;
// Fraction of width and height that resizeViewForiPad keeps, e.g. a 1024 by 768 view becomes 768
// by 576.
constexpr double kTabletViewScale = 0.75;

LMDirector* director()
{
    return LMDirector::sharedDirector();
}

// Synchronizes straight after the write, so each flag is pushed out at the moment it changes
// rather than at some later save.
void setSynchronisedBool(const char* key, bool value)
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(key, value);
    defaults->synchronize();
}

} // namespace

// --- Life cycle --------------------------------------------------------------------------------------

void grafonaAppDelegate::applicationDidEnterBackground(Application&)
{
    // The flag set here is what applicationDidBecomeActive reads to tell a return from the
    // background apart from other activations.
    director()->stopAnimation();
    setSynchronisedBool("enteredBackground", true);
}

void grafonaAppDelegate::applicationWillEnterForeground(Application&)
{
    director()->startAnimation();
}

void grafonaAppDelegate::applicationDidBecomeActive(Application&)
{
    // The resume counter runs on every activation; only activeCount depends on a prior background
    // entry.
    startLumara();
    countResume();
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    if (!defaults->boolForKey("enteredBackground"))
        return;
    // Cleared before the increment, so each trip to the background adds one to activeCount, and
    // activations that did not follow one leave it unchanged.
    setSynchronisedBool("enteredBackground", false);
    (void)defaults->incrementIntegerForKey("activeCount");
}

// The store review is asked for once in the installation's life: on the fourth activation after
// the one that created the counter.
void grafonaAppDelegate::countResume()
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // The first call only creates the key at 0. Later activations give 1, 2, 3, 4, and only the
    // one that yields 4 goes on.
    if (!defaults->objectForKey("aboutCount2")) {
        defaults->setInteger("aboutCount2", 0);
        defaults->synchronize();
        return;
    }
    const int64_t count = defaults->incrementIntegerForKey("aboutCount2");
    defaults->synchronize();
    // The count only grows, so if the prompt is disabled when it reaches 4, later counts pass it
    // and no request follows.
    if (count != kReviewResumeCount || !PlovioManager::shared()->grafonaIsFourResumesRatingPromptEnabled())
        return;
    // The captured reference keeps the delegate alive until the timer runs, one second later.
    LMRef<grafonaAppDelegate> self(this);
    RunLoop::main()->scheduleTimer(kReviewRequestDelay, false, [self](Timer&) { self->rateButtonPressed2(); });
}

void grafonaAppDelegate::applicationDidReceiveMemoryWarning(Application&)
{
    LMTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void grafonaAppDelegate::applicationWillTerminate(Application&)
{
    director()->end();
    // Closes the sound device the first played sound opened.
    SimpleAudioEngine::end();
}

void grafonaAppDelegate::applicationSignificantTimeChange(Application&)
{
    // The next frame's delta is taken as zero, so the clock jump is not fed to the scene as one
    // long frame.
    director()->setNextDeltaTimeZero(true);
}

// --- Push tokens and remote notifications ----------------------------------------------------------

void grafonaAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                                     const std::vector<uint8_t>& token)
{
    // Built from pushPage_ (which setPushPage can change), the application identifier, the token
    // as text and a random filler.
    const std::string url = pushRegistrationURL(pushPage_, kApplicationIdentifier, pushTokenText(token),
                                                pushRandomFiller());
    // The URL carries the token, so it is not logged.
    sendPushToken(url);
}

// "pushTokenSent" says the page took the token, so it is written only on a success answer.
void grafonaAppDelegate::sendPushToken(const std::string& url)
{
    HTTPRequest request;
    request.url = url;
    request.timeoutSeconds = kPushRequestTimeout;
    // Storing the task keeps it alive; a later registration replaces the earlier task. The
    // callback captures nothing, so it does not depend on the delegate.
    pushRequest_ = std::make_unique<HTTPTask>(std::move(request), [](const HTTPReply& reply) {
        // Both a finished transfer and a success status are needed; any other answer leaves the
        // flag as it was.
        if (reply.succeeded() && isSuccessStatus(reply.statusCode))
            setSynchronisedBool("pushTokenSent", true);
    });
}

void grafonaAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                                     const PlatformError& error)
{
    if (error.code == kSimulatorPushErrorCode) {
        lmLog("Push notifications don't work in the simulator!");
        return;
    }
    lmLog("didFailToRegisterForRemoteNotificationsWithError: %s", error.localizedDescription.c_str());
}

void grafonaAppDelegate::applicationDidReceiveRemoteNotification(Application& application,
                                                                 const PropertyValue::Dictionary& payload)
{
    // Outside the active state the payload is dropped without an alert.
    if (application.applicationState() != ApplicationState::Active)
        return;
    // A payload without alert text shows nothing.
    const std::optional<std::string> text = remoteNotificationAlertText(payload);
    if (!text)
        return;
    AlertView::alertView(remoteNotificationTitle(*text), *text, this, "OK")->show();
}

// --- Closing the window --------------------------------------------------------------------------------

void grafonaAppDelegate::applicationShouldCloseWindow(Application&, std::function<void()> close)
{
    // With no HelloWorld layer running, or no paint on it, the window closes at once.
    const HelloWorld* scene = HelloWorld::layerOfScene(director()->runningScene());
    if (!scene || !scene->paintPresent()) {
        close();
        return;
    }
    // A second request while the question is up changes nothing.
    if (discardQuestion_)
        return;
    // The close is held until the question is answered; Cancel comes first and Discard second, at
    // kDiscardButtonIndex.
    closeWindow_ = std::move(close);
    discardQuestion_ = AlertView::alertView(kDiscardPaintingTitle, "", this, "Cancel", {"Discard"});
    discardQuestion_->show();
}

// --- Services ----------------------------------------------------------------------------------------

void grafonaAppDelegate::showHelpAgain()
{
    setShowHelp(true);
    // viewController_ is used without a check, so this needs the launch to have set it.
    viewController_->showHelpAfterTimer();
}

void grafonaAppDelegate::displayHelp()
{
    viewController_->displayHelp();
}

LMRef<Image> grafonaAppDelegate::imageWithImage(const Image& image, Size size)
{
    // The global qualifier is needed: unqualified, the name would resolve to this member and call
    // itself.
    return ::imageWithImage(image, size);
}

void grafonaAppDelegate::resizeViewForiPad(View* view) const
{
    if (!isIpad_ || !view)
        return;
    // Only the size shrinks; the origin goes to zero.
    const Size size = view->frame().size;
    view->setFrame({PointZero, {size.width * kTabletViewScale, size.height * kTabletViewScale}});
}

void grafonaAppDelegate::displayAppStoreWithAppId(int itemIdentifier)
{
    // The delegate passed is this, so productViewControllerDidFinish dismisses the sheet from the
    // same root controller.
    presentStoreSheet(*window_->rootViewController(), this, itemIdentifier);
}

void grafonaAppDelegate::productViewControllerDidFinish(StoreProductViewController&)
{
    window_->rootViewController()->dismissViewController(true);
}

void grafonaAppDelegate::alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index)
{
    // The question is matched by identity. Both it and the held close are cleared before close
    // runs, so a close that asks again starts fresh. Cancel drops the held close without calling
    // it.
    if (&alert == discardQuestion_.get()) {
        discardQuestion_ = nullptr;
        const std::function<void()> close = std::exchange(closeWindow_, {});
        if (index == kDiscardButtonIndex)
            close();
        return;
    }
    // Any other alert, including the remote notifications shown above, ends here unless it carries
    // the review tag and button 1 was chosen.
    if (alert.tag() != kReviewAlertTag || index != 1)
        return;
    Application::sharedApplication().openURL(std::string(kStoreWebHost) + "/app/id" + kStoreItemIdentifier
                                             + "?mt=8&uo=4&at=" + kAffiliateToken);
}

void grafonaAppDelegate::rateButtonPressed2()
{
    StoreReviewController::requestReview();
}
