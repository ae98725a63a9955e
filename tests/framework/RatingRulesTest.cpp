/*
 * Tests when the facade asks the store for a review: after crumbs are added, on the end scene's
 * home button, and on returning to the foreground. Each trigger is gated by its own remote switch
 * and by whether the end scene must be reached first. facade() builds a fresh facade from a host
 * bundle that carries those four switches. Tests then write kNumCrumbsAdded and
 * kHasReachedEndScene to user defaults to put it in a given state. Further tests check that store
 * page ids must be ASCII digits, and that the app's own page comes from the catalogue entry with
 * its bundle identifier.
 */
#include "FrameworkTestEnvironment.h"

#include "TestSupport.h"
#include "app/Application.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"

#include <limits>

namespace {

// The largest int64_t, used to show that the crumb count stops there instead of wrapping.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class RatingRulesTest : public FrameworkTest {
protected:
    // A facade whose switches read these values.
    PlovioManager& facade(bool ensureCompleted, bool crumbs = true, bool home = true, bool resume = true)
    {
        // Each call forgets the previous facade so the new switches apply. A reference returned by
        // an earlier call must not be used afterwards.
        forgetFramework();
        writeHostBundle({{"plovio_ensure_completed_once_prior_to_review", ensureCompleted ? "true" : "false"},
                         {"enable_review_prompt_on_crumbs", crumbs ? "true" : "false"},
                         {"enable_review_prompt_on_home_button", home ? "true" : "false"},
                         {"enable_review_prompt_on_resume", resume ? "true" : "false"}});
        // The cloud client is configured here because these tests never run setup.
        CloudApp::configure({});
        return *PlovioManager::shared();
    }

    static LMRef<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }
};

TEST_F(RatingRulesTest, FreshInstallAsksForNoReviewBeforeTheEndScene)
{
    PlovioManager& manager = facade(true);
    // Ten crumbs before the end scene: the count rises to 10, but with ensureCompleted on, no
    // review is asked for.
    for (int i = 0; i < 10; ++i)
        manager.addedCrumbs();
    EXPECT_EQ(StoreReviewController::requestCount(), 0);
    EXPECT_EQ(defaults()->integerForKey("kNumCrumbsAdded"), 10);

    // The home button asks before it marks the end scene: the first press asks already.
    manager.endSceneHomeButtonPressed();
    EXPECT_EQ(StoreReviewController::requestCount(), 1);
    EXPECT_TRUE(defaults()->boolForKey("kHasReachedEndScene"));
    // After the end scene every crumb asks: the stored 10 becomes 11 and then 12, raising the
    // request count to 2 and then 3.
    manager.addedCrumbs();
    manager.addedCrumbs();
    EXPECT_EQ(StoreReviewController::requestCount(), 3);
}

TEST_F(RatingRulesTest, CrumbsRule)
{
    struct Case {
        bool ensureCompleted;
        bool crumbsSwitch;
        bool endSceneReached;
        int64_t storedBefore;
        bool requested;
        int64_t storedAfter;
    };
    // A review is asked for once the count after incrementing reaches 7: a stored 5 becomes 6 and
    // does not ask, a stored 6 becomes 7 and does. With the switch off the count still rises. At
    // kMax it stays at kMax.
    const Case cases[] = {
        {true, true, true, 5, false, 6},   // the sixth crumb is not enough
        {true, true, true, 6, true, 7},    // the seventh is
        {true, true, true, 40, true, 41},  // and every later one
        {true, true, false, 6, false, 7},  // not before the end scene was reached
        {false, true, false, 6, true, 7},  // unless that is not required
        {false, false, true, 6, false, 7}, // the switch off still counts
        {false, true, true, kMax, true, kMax},  // the count stops at the largest integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ensureCompleted << c.crumbsSwitch << c.endSceneReached << " " << c.storedBefore);
        PlovioManager& manager = facade(c.ensureCompleted, c.crumbsSwitch);
        // Written after facade() returns, so these are the values addedCrumbs reads.
        defaults()->setInteger("kNumCrumbsAdded", c.storedBefore);
        defaults()->setBool("kHasReachedEndScene", c.endSceneReached);
        manager.addedCrumbs();
        EXPECT_EQ(StoreReviewController::requestCount(), c.requested ? 1 : 0);
        EXPECT_EQ(defaults()->integerForKey("kNumCrumbsAdded"), c.storedAfter);
    }
}

TEST_F(RatingRulesTest, HomeButtonRuleFollowsItsSwitchAlone)
{
    // Only the home-button switch is off; the crumb and resume switches stay on.
    PlovioManager& manager = facade(true, true, false);
    manager.endSceneHomeButtonPressed();
    EXPECT_EQ(StoreReviewController::requestCount(), 0);
    EXPECT_TRUE(defaults()->boolForKey("kHasReachedEndScene"));
    // The query still answers true here, even with the home switch off.
    EXPECT_TRUE(manager.shouldShowRatingPromptOnReturnHomeButton());
}

TEST_F(RatingRulesTest, ResumeRule)
{
    struct Case {
        bool ensureCompleted;
        bool endSceneReached;
        bool inIntroScene;
        bool resumeSwitch;
        bool requested;
    };
    // Columns are ensureCompleted, endSceneReached, inIntroScene, resumeSwitch and requested. A
    // review is asked for only with the resume switch on, outside the intro scene, and after the
    // end scene unless that is not required, as the third row shows.
    const Case cases[] = {
        {true, true, false, true, true},
        {true, false, false, true, false},
        {false, false, false, true, true},
        {true, true, true, true, false},
        {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ensureCompleted << c.endSceneReached << c.inIntroScene << c.resumeSwitch);
        PlovioManager& manager = facade(c.ensureCompleted, true, true, c.resumeSwitch);
        defaults()->setBool("kHasReachedEndScene", c.endSceneReached);
        // The intro-scene flag is a static, so each case sets it explicitly rather than inheriting
        // it from the last case.
        PlovioManager::setInIntroScene(c.inIntroScene);
        CaptureLog log;
        manager.applicationWillEnterForeground();
        // The foreground log line is written whether or not a review is asked for.
        EXPECT_TRUE(log.contains("Application Will Enter Foreground"));
        EXPECT_EQ(StoreReviewController::requestCount(), c.requested ? 1 : 0);
    }
}

TEST_F(RatingRulesTest, StorePageIdsMustBeDigits)
{
    struct Case {
        std::string appId;
        bool accepted;
    };
    // A 19-digit id passes and a 20-digit one does not. Empty, signed, space-led, query-bearing
    // and path-bearing ids are refused, and so are non-ASCII digits.
    const Case cases[] = {
        {"42", true}, {"1234567890123456789", true}, {"12345678901234567890", false}, {"", false},
        {"-1", false}, {" 42", false}, {"42?x=1", false}, {"42/../evil", false}, {"٤٢", false},
    };
    for (const Case& c : cases) {
        const auto url = PlovioManager::storePageURL(c.appId);
        EXPECT_EQ(url.has_value(), c.accepted) << c.appId;
        if (url) {
            // An accepted id is appended unchanged after the fixed itms-apps prefix.
            EXPECT_EQ(*url, "itms-apps://apps.store/app/id" + c.appId);
        }
    }
}

TEST_F(RatingRulesTest, OwnStorePageComesFromTheCatalogueEntryOfThisApp)
{
    // Builds one catalogue entry in which only bundleId and appId carry values.
    const auto entry = [](const std::string& bundleId, const std::string& appId) {
        return R"({"bundleId": ")" + bundleId + R"(", "url": "", "iconFilename": "", "appId": ")" + appId +
               R"(", "name": "", "urlScheme": "", "everythingBundle": "", "widgetYLocation": 0, "launchScreenTitle": ""})";
    };
    struct Case {
        std::string catalogue;
        std::vector<std::string> opened;
    };
    // The exact bundle identifier wins even when an entry with a longer identifier comes first. No
    // match, an appId that is not all digits, and an unparseable catalogue each open nothing.
    const Case cases[] = {
        {"[" + entry("net.plovio.grafonax", "1") + "," + entry("net.plovio.grafona", "42") + "]",
         {"https://apps.store/app/id42"}},
        {"[" + entry("net.plovio.other", "7") + "]", {}},
        {"[" + entry("net.plovio.grafona", "42&x") + "]", {}},
        {"broken", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogue);
        forgetFramework();
        ApplicationDriver::reset();
        writeHostBundle({{"plovio_apps", c.catalogue}});
        CloudApp::configure({});
        URLOpener& opener = Application::sharedApplication().urlOpener();
        CaptureLog log;
        PlovioManager::shared()->openOwnAppStorePage();
        // The opened page uses the https form, not the itms-apps form of storePageURL.
        EXPECT_EQ(opener.openedURLs(), c.opened);
    }
}

TEST_F(RatingRulesTest, StoreSheetShowsProgressUntilTheLoadEnds)
{
    LMRef<ViewController> presenter = ViewController::viewController();
    PlovioManager& manager = facade(true);
    CaptureLog log;
    // The id appears in the log, and an overlay is added to the presenter's view at once.
    manager.openStoreProductWithiTunesItemIdentifier("12345", presenter.get());
    EXPECT_TRUE(log.contains("12345"));
    const auto overlays = [&] {
        int count = 0;
        for (const LMRef<View>& view : presenter->view()->subviews())
            count += dynamic_cast<ProgressOverlay*>(view.get()) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(overlays(), 1);
    // Running the main loop until idle lets the load finish.
    RunLoop::main()->runUntilIdle();
    // The store page opened in the browser: the sheet that says so shows, the indicator goes.
    EXPECT_NE(dynamic_cast<StoreProductViewController*>(presenter->presentedViewController()), nullptr);
    EXPECT_EQ(Application::sharedApplication().urlOpener().openedURLs(),
              std::vector<std::string>{"https://apps.store/app/id12345"});
    // The overlay is expected to be gone within half a second after the load ends.
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.5);
    EXPECT_EQ(overlays(), 0);
}

}  // namespace
