// The life-cycle events mapped onto the engine, the resume counter with its review request, and
// the store sheet and review page services.

#include "LaunchFixture.h"

#include "services/StoreProductViewController.h"
#include "ui/PresentationRegistry.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include "echora/ECAudioManager.h"
#include "echora/SimpleAudioEngine.h"

namespace {

// Adds two helpers to the launch fixture: one counts the engine's frames over a run of the loop,
// and one runs a full trip to the background and back.
class LifeCycleTest : public LaunchFixture {
protected:
    // Reads the director's total frame count before and after running the loop for `seconds`. The
    // difference is the number of frames drawn, so 0 means the engine stayed stopped the whole
    // time.
    uint64_t framesOver(double seconds)
    {
        const uint64_t before = director()->totalFrames();
        runFor(seconds);
        return director()->totalFrames() - before;
    }

    // Out to the background and back, then `settle` seconds on.
    void resume(double settle = 0.1)
    {
        // The app enters the background before it becomes active because the counters only move on
        // that order. ActivationWithoutBackgroundLeavesTheActiveCount shows that becoming active
        // alone leaves activeCount unset.
        ApplicationDriver::enterBackground();
        ApplicationDriver::becomeActive();
        runFor(settle);
    }
};

// One full cycle. Resigning pauses the director, and entering the background sets
// enteredBackground. Becoming active unpauses at a 1/60 s interval, clears the flag and counts one
// activation.
TEST_F(LifeCycleTest, ResignBackgroundAndActivationStopAndRestartTheEngine)
{
    launch(DeviceClass::Phone);
    // At 60 frames a second, 0.2 s gives about 12 frames, so more than 10 shows the engine runs
    // before any event.
    EXPECT_GT(framesOver(0.2), 10u);

    ApplicationDriver::resignActive();
    EXPECT_TRUE(director()->isPaused());
    // A paused director draws nothing, even over a whole second.
    EXPECT_EQ(framesOver(1), 0u);

    ApplicationDriver::enterBackground();
    EXPECT_TRUE(defaults()->boolForKey("enteredBackground"));
    EXPECT_EQ(framesOver(1), 0u);

    ApplicationDriver::becomeActive();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(director()->animationInterval(), 1.0 / 60);
    EXPECT_GT(framesOver(0.2), 10u);
    EXPECT_FALSE(defaults()->boolForKey("enteredBackground"));
    // The count reaches 1 only because this activation followed a background entry.
    EXPECT_EQ(defaults()->integerForKey("activeCount"), 1);
}

// Resigning and then becoming active, with no background in between, leaves the key absent from
// the defaults rather than set to 0.
TEST_F(LifeCycleTest, ActivationWithoutBackgroundLeavesTheActiveCount)
{
    launch(DeviceClass::Phone);
    ApplicationDriver::resignActive();
    ApplicationDriver::becomeActive();
    EXPECT_EQ(defaults()->objectForKey("activeCount"), std::nullopt);
}

// A payload in the launch options counts as the first activation, so activeCount is 1 without any
// resume, and the background flag stays off.
TEST_F(LifeCycleTest, LaunchFromARemoteNotificationCountsTheFirstActivation)
{
    const PropertyValue::Dictionary payload = {{"aps", PropertyValue::Dictionary{{"alert", "hi"}}}};
    launch(DeviceClass::Phone, {{kApplicationLaunchOptionsRemoteNotificationKey, payload}});
    EXPECT_EQ(defaults()->integerForKey("activeCount"), 1);
    EXPECT_FALSE(defaults()->boolForKey("enteredBackground"));
}

// Three resumes with 2 s settles take aboutCount2 to 3 with no request. The fourth takes it to 4
// at once, but the review request comes only between 0.9 s and 1.1 s later. Resumes five to seven
// keep counting without a second request.
TEST_F(LifeCycleTest, FourthResumeAfterTheFirstAsksForAReviewOnceASecondLater)
{
    allowFourResumesReview();
    launch(DeviceClass::Phone);
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), 0);
    for (int64_t count = 1; count <= 3; ++count) {
        resume(2);
        EXPECT_EQ(defaults()->integerForKey("aboutCount2"), count);
    }
    EXPECT_EQ(StoreReviewController::requestCount(), 0);

    // After 0.9 s the count is already 4, but the delayed request has not fired yet. The next 0.2
    // s carries it past the one-second mark.
    resume(0.9);
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), 4);
    EXPECT_EQ(StoreReviewController::requestCount(), 0);
    runFor(0.2);
    EXPECT_EQ(StoreReviewController::requestCount(), 1);

    for (int64_t count = 5; count <= 7; ++count) {
        resume(2);
        EXPECT_EQ(defaults()->integerForKey("aboutCount2"), count);
    }
    EXPECT_EQ(StoreReviewController::requestCount(), 1);
}

// Without allowFourResumesReview the counter still climbs to 5 over five resumes, but no request
// is made.
TEST_F(LifeCycleTest, ResumeCounterNeverAsksWhenTheRemoteFlagIsOff)
{
    launch(DeviceClass::Phone);
    for (int i = 0; i < 5; ++i)
        resume(2);
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), 5);
    EXPECT_EQ(StoreReviewController::requestCount(), 0);
}

// Counters that a file holds at or beyond the end of the integer range stay there at every start.
TEST_F(LifeCycleTest, CountersFromTheFileStopAtTheLargestInteger)
{
    // aboutCount2 is stored as a twenty-digit string and activeCount as the double 1e300, both
    // beyond INT64_MAX.
    const PropertyValue stored(PropertyValue::Dictionary{
        {"aboutCount2", "99999999999999999999"}, {"activeCount", 1e300}, {"enteredBackground", true}});
    ASSERT_TRUE(writePropertyListFile(stored, data_.file(UserDefaults::kFileName)));
    // The defaults are reset onto the temporary folder so the launch reads the file just written.
    UserDefaults::resetStandardUserDefaults(data_.path());
    launch(DeviceClass::Phone);
    EXPECT_EQ(defaults()->objectForKey("aboutCount2"), PropertyValue(INT64_MAX));
    // Both values load as INT64_MAX, whatever type they were stored as.
    EXPECT_EQ(defaults()->objectForKey("activeCount"), PropertyValue(INT64_MAX));

    // A resume adds one to each counter. The expectations show the sum stays at INT64_MAX instead
    // of wrapping.
    resume();
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), INT64_MAX);
    EXPECT_EQ(defaults()->integerForKey("activeCount"), INT64_MAX);
}

// A time change zeroes the next frame delta, and a memory warning empties the texture cache.
// Termination removes the running scene and returns the audio manager to uninitialised.
TEST_F(LifeCycleTest, TimeChangeMemoryWarningAndTermination)
{
    launch(DeviceClass::Phone);
    runFor(0.1);
    ApplicationDriver::significantTimeChange();
    EXPECT_TRUE(director()->nextDeltaTimeZero());

    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    LMRef<Image> image = imageNamed("gf1_btn_undo.png");
    ASSERT_NE(cache->addCGImage(image.get(), std::string("undo")), nullptr);
    ApplicationDriver::receiveMemoryWarning();
    EXPECT_EQ(cache->textureForKey("undo"), nullptr);

    ASSERT_NE(director()->runningScene(), nullptr);
    // Playing an effect first makes sure the manager is initialised, so its later uninitialised
    // state comes from terminate().
    SimpleAudioEngine::sharedEngine()->playEffect("SoftClick3.wav");
    ASSERT_EQ(ECAudioManager::sharedManagerState(), ECManagerInitialised);
    ApplicationDriver::terminate();
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_EQ(ECAudioManager::sharedManagerState(), ECManagerUninitialised) << "the sound device stays open";
    delegate_ = nullptr;
}

// Three runs of displayAppStoreWithAppId(42). Normally the sheet carries id 42 and the affiliate
// token, the page also opens through the opener, and the network indicator goes off after loading.
// With no browser, the failed load dismisses the sheet. With another controller already presented,
// the sheet never shows and that controller stays.
TEST_F(LifeCycleTest, TheStoreSheetSaysThePageOpenedOutsideAndAFailedLoadDismissesOnlyTheSheet)
{
    launch(DeviceClass::Phone);
    RootViewController* root = delegate_->viewController();
    URLOpener& opener = Application::sharedApplication().urlOpener();
    delegate_->displayAppStoreWithAppId(42);
    auto* sheet = static_cast<StoreProductViewController*>(root->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(*sheet->parameters().at(kStoreProductParameterITunesItemIdentifier).integer(), 42);
    EXPECT_EQ(*sheet->parameters().at(kStoreProductParameterAffiliateToken).string(), "7kRw2z");
    // The indicator is on while the page loads; after a second it must be off.
    EXPECT_TRUE(Application::sharedApplication().isNetworkActivityIndicatorVisible());
    runFor(1);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(opener.openedURLs(), std::vector<std::string>{"https://apps.store/app/id42?at=7kRw2z"});
    EXPECT_FALSE(Application::sharedApplication().isNetworkActivityIndicatorVisible());
    // finish() starts the dismissal, and half a second lets it complete.
    sheet->finish();
    runFor(0.5);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // No browser: the load fails and takes the sheet away again.
    TempFolder empty;
    ScopedEnvironment environment;
    // A PATH made of one empty folder gives the windowed opener nothing to run, so the load fails.
    environment.set("PATH", empty.path().c_str());
    opener.setWindowed(true);
    CaptureLog log;
    delegate_->displayAppStoreWithAppId(42);
    runFor(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(Application::sharedApplication().isNetworkActivityIndicatorVisible());

    // Another screen in the way: the sheet is never shown, and the failed load leaves that screen.
    LMRef<ViewController> other = ViewController::viewController();
    root->presentViewController(other.get(), false);
    runFor(0.5);
    delegate_->displayAppStoreWithAppId(42);
    runFor(1);
    EXPECT_EQ(root->presentedViewController(), other.get());
    opener.setWindowed(false);
    // Clearing the registry keeps this test's presentations out of later tests.
    PresentationRegistry::shared().clear();
}

// The URL opens only when the alert carries kReviewAlertTag and the dismissing button index is 1.
// An untagged alert, or index 0, opens nothing.
TEST_F(LifeCycleTest, ReviewAlertOpensTheStorePageOnlyOnItsSecondButton)
{
    launch(DeviceClass::Phone);
    URLOpener& opener = Application::sharedApplication().urlOpener();
    LMRef<AlertView> alert = AlertView::alertView("Rate", "", delegate_.get(), "No", {"Yes"});
    delegate_->alertViewDidDismissWithButtonIndex(*alert, 1);
    EXPECT_TRUE(opener.openedURLs().empty());  // untagged
    alert->setTag(grafonaAppDelegate::kReviewAlertTag);
    delegate_->alertViewDidDismissWithButtonIndex(*alert, 0);
    EXPECT_TRUE(opener.openedURLs().empty());
    delegate_->alertViewDidDismissWithButtonIndex(*alert, 1);
    ASSERT_EQ(opener.openedURLs().size(), 1u);
    // The review URL ends with these fixed query fields and the same affiliate token as the store
    // sheet.
    EXPECT_TRUE(opener.openedURLs()[0].ends_with("?mt=8&uo=4&at=7kRw2z")) << opener.openedURLs()[0];
}

} // namespace
