/*
 * Tests the framework facade returned by PlovioManager::shared(): the log lines setup writes and
 * the services it starts, how it stays off without resources or an application delegate, logging
 * of stores that cannot be written, the widget countdown and its text, when consent is observed,
 * and the remote rating flags. The fixture installs an empty delegate before any test asks for the
 * facade. The "no delegate" case shows the facade needs one. The shared() helper reads the
 * keychain under the facade's service and access group to check what setup stored there.
 */
#include "FrameworkTestEnvironment.h"

#include "widget/WidgetCountdown.h"

#include "TestSupport.h"
#include "app/Application.h"
#include "foundation/VisibleChanges.h"
#include "services/Keychain.h"

#include <cmath>

namespace {

// An empty delegate: only its presence matters here, since the "no delegate" case below shows that
// without one the facade stays off.
class HostDelegate : public ApplicationDelegate {};

class PlovioManagerTest : public FrameworkTest {
protected:
    // Set in the constructor so the delegate is already in place when a test body first calls
    // PlovioManager::shared().
    PlovioManagerTest() { Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate)); }

    // Returns std::nullopt when nothing is stored under `key`, which
    // ConsentIsObservedOnlyAfterSetup relies on before setup runs.
    static std::optional<PropertyValue> shared(const char* key)
    {
        return Keychain(PlovioManager::kKeychainService, PlovioManager::kKeychainAccessGroup).objectForKey(key);
    }
};

TEST_F(PlovioManagerTest, SetupStartsTheServicesInOrder)
{
    // Created before setup so that the first captured lines are the ones setup writes.
    CaptureLog log;
    PlovioManager& manager = *PlovioManager::shared();
    // An ASSERT rather than an EXPECT, because every later check is meaningless if the facade is
    // off.
    ASSERT_TRUE(manager.isEnabled());
    EXPECT_TRUE(manager.frameworkBundle());
    manager.setup();
    // Guards the two indexed reads below against a log shorter than two lines.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "PlovioManager - doSetup");
    // The line right after "PlovioManager - doSetup" is expected to be empty.
    EXPECT_EQ(log.lines()[1], "");
    // The cloud client was configured before the remote configuration first asked for it.
    EXPECT_NE(RemoteConfigManager::shared()->remoteConfig(), nullptr);
    // Stops the test before the dereferences below can touch a null timer.
    ASSERT_NE(manager.widgetTimer(), nullptr);
    EXPECT_TRUE(manager.widgetTimer()->repeats());
    // The widget timer repeats once a second.
    EXPECT_DOUBLE_EQ(manager.widgetTimer()->interval(), 1.0);
    // Setup stores true under kIsExistingPortfolioUserKey in the shared keychain.
    EXPECT_EQ(shared(PlovioManager::kIsExistingPortfolioUserKey), PropertyValue(true));
}

TEST_F(PlovioManagerTest, WithoutResourcesOrHostTheFacadeStaysOff)
{
    // Each case removes one precondition and keeps the other, so each failure shows on its own
    // under SCOPED_TRACE.
    struct Case {
        const char* name;
        bool resources;
        bool delegate;
    };
    for (const Case& c : {Case{"no resources", false, true}, Case{"no delegate", true, false}}) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        if (!c.resources)
            environment.set("GRAFONA_FRAMEWORK_RESOURCES", data().file("missing").c_str());
        if (!c.delegate)
            ApplicationDriver::reset();
        // Drops the facade built earlier so that the shared() call below builds a new one under
        // the changed conditions.
        forgetFramework();
        CaptureLog log;
        PlovioManager& manager = *PlovioManager::shared();
        EXPECT_FALSE(manager.isEnabled());
        // Setup may still be called while the facade is off: it logs and starts nothing, so there
        // is no timer and no cloud configuration.
        manager.setup();
        EXPECT_TRUE(log.contains("the framework stays off"));
        EXPECT_EQ(manager.widgetTimer(), nullptr);
        EXPECT_FALSE(CloudApp::isConfigured());
        // The host's own questions are still answered.
        EXPECT_FALSE(manager.grafonaIsEarlyRatingPromptEnabled());
    }
}

TEST_F(PlovioManagerTest, FailedWritesAreLogged)
{
    // A file where the user's data folder and the shared folder should be: neither store can write.
    data().write("blocked", "");
    ScopedEnvironment environment;
    // Both directories name the same plain file, so nothing can be created beneath either of them.
    environment.set("GRAFONA_DATA_DIR", data().file("blocked").c_str());
    environment.set("GRAFONA_SHARED_DIR", data().file("blocked").c_str());
    // Standard user defaults are rebuilt on that same file, so saving them fails too.
    UserDefaults::resetStandardUserDefaults(data().file("blocked"));
    CaptureLog log;
    PlovioManager& manager = *PlovioManager::shared();
    manager.setup();
    // Setup's failed store is logged and setup carries on.
    EXPECT_TRUE(log.contains("could not store kIsExistingOstrevanPortfolioUser"));
    // addedCrumbs saves its count through user defaults, so that failure is logged as well.
    manager.addedCrumbs();
    EXPECT_TRUE(log.contains("could not save kNumCrumbsAdded"));
}

TEST_F(PlovioManagerTest, TheCountdownTicksAtSetupAndOnEveryStatusUpdate)
{
    // The launch time is 100. The expected text "Launched!" is the one widgetCountdownText gives
    // for a negative remainder, so that time has already passed.
    writeHostBundle({{"qvwidget_next_app_launch_timestamp", "100"}});
    int ticks = 0;
    // Counts each WidgetTimerUpdated post. Ticks are observed only through this notification.
    ObserverToken timer = NotificationCenter::defaultCenter()->addObserver("WidgetTimerUpdated", nullptr,
                                                                           [&](const Notification&) { ++ticks; });
    PlovioManager& manager = *PlovioManager::shared();
    manager.setup();
    // Setup ticks once by itself, before the timer has fired.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(manager.widgetSecondsRemainingString(), "Launched!");
    // A status update forces an immediate tick without waiting for the timer.
    NotificationCenter::defaultCenter()->post("WidgetStatusUpdated");
    EXPECT_EQ(ticks, 2);
}

TEST_F(PlovioManagerTest, WithoutALaunchTimeTheCountdownStaysSilent)
{
    int ticks = 0;
    ObserverToken timer = NotificationCenter::defaultCenter()->addObserver("WidgetTimerUpdated", nullptr,
                                                                           [&](const Notification&) { ++ticks; });
    PlovioManager& manager = *PlovioManager::shared();
    manager.setup();
    NotificationCenter::defaultCenter()->post("WidgetStatusUpdated");
    // With no launch-time key, neither setup nor a status update posts a tick.
    EXPECT_EQ(ticks, 0);
    // The empty text is the same one widgetCountdownText gives for NaN seconds.
    EXPECT_EQ(manager.widgetSecondsRemainingString(), "");
}

TEST_F(PlovioManagerTest, TheCountdownsTickDrawsAFrameOnlyWhenItShowsSomething)
{
    struct Case {
        const char* name;
        bool launchTime;
    };
    for (const Case& c : {Case{"a launch time", true}, Case{"no launch time", false}}) {
        SCOPED_TRACE(c.name);
        forgetFramework();
        // Purges the main loop so that timers left from the previous case cannot fire in this one.
        RunLoop::purgeMain();
        writeHostBundle(c.launchTime ? std::map<std::string, std::string>{{"qvwidget_next_app_launch_timestamp", "100"}}
                                     : std::map<std::string, std::string>{});
        // The manual clock starts at 10 and is installed before setup, so the one-second widget
        // timer is scheduled on it.
        auto clock = std::make_shared<ManualClock>(10);
        RunLoop::main()->setClock(clock);
        PlovioManager::shared()->setup();
        // Drains what setup queued, so the count taken next covers only the timer fire.
        RunLoop::main()->runUntilIdle();
        const uint64_t before = VisibleChanges::count();
        // Advancing by exactly the timer's 1.0 second interval makes it due, and runOnce runs that
        // single turn.
        clock->advance(1.0);
        RunLoop::main()->runOnce();
        // With a launch time the tick draws a frame and VisibleChanges::count moves. Without one
        // it must stay the same.
        EXPECT_EQ(VisibleChanges::count() != before, c.launchTime);
    }
}

TEST_F(PlovioManagerTest, CountdownText)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are truncated, not rounded: 5.9 gives 0:05 and 59.999 gives 0:59. Hours appear from
    // 3600, so 3661 = 3600 + 60 + 1 gives 1:01:01. Days appear from 86400, so 90061 = 86400 + 3600
    // + 60 + 1 gives 1:01:01:01. Zero still counts down as 0:00, while any negative value, even
    // -0.5, reads "Launched!". NaN gives empty text.
    const Case cases[] = {{0, "0:00"},          {5.9, "0:05"},          {59.999, "0:59"},      {60, "1:00"},
                          {65, "1:05"},         {3600, "1:00:00"},      {3661, "1:01:01"},     {86399, "23:59:59"},
                          {86400, "1:00:00:00"}, {90061, "1:01:01:01"}, {-0.5, "Launched!"}, {-1, "Launched!"},
                          {std::nan(""), ""}};
    // Streaming the seconds names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(widgetCountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(PlovioManagerTest, ConsentIsObservedOnlyAfterSetup)
{
    PlovioManager& manager = *PlovioManager::shared();
    // Before setup, consent reads false. A posted acceptance stores nothing in the keychain,
    // because nothing observes it yet.
    EXPECT_FALSE(manager.isGDPRAccepted());
    NotificationCenter::defaultCenter()->post("GDPRAcceptedNotification");
    EXPECT_EQ(shared(PlovioManager::kTermsHaveBeenAcceptedKey), std::nullopt);

    // Setup registers the observer. After it, the same post logs and stores true under
    // kTermsHaveBeenAcceptedKey.
    manager.setup();
    CaptureLog log;
    NotificationCenter::defaultCenter()->post("GDPRAcceptedNotification");
    EXPECT_TRUE(log.contains("GDPRAcceptedNotificationReceived"));
    EXPECT_EQ(shared(PlovioManager::kTermsHaveBeenAcceptedKey), PropertyValue(true));

    // The answer is the stored acceptance of the consent prompt.
    UserDefaults::standardUserDefaults()->setBool("kGDPRAccepted", true);
    // isGDPRAccepted reads the "kGDPRAccepted" user default, not the keychain value stored above.
    EXPECT_TRUE(manager.isGDPRAccepted());
}

TEST_F(PlovioManagerTest, RatingFlagsAreTheRemoteValues)
{
    PlovioManager& manager = *PlovioManager::shared();
    manager.setup();
    // With no remote values in the host bundle, all three flags read false.
    EXPECT_FALSE(manager.grafonaIsEarlyRatingPromptEnabled());
    EXPECT_FALSE(manager.grafonaIsOnSaveRatingPromptEnabled());
    EXPECT_FALSE(manager.grafonaIsFourResumesRatingPromptEnabled());

    // Forgets the facade so that the next shared() call reads the new host bundle.
    forgetFramework();
    // Three spellings, "1", "yes" and "true", are each read as true.
    writeHostBundle({{"config_grafona_early_rating_prompt_enabled", "1"},
                     {"config_grafona_on_save_rating_prompt_enabled", "yes"},
                     {"config_grafona_four_resumes_rating_prompt_enabled", "true"}});
    PlovioManager& again = *PlovioManager::shared();
    again.setup();
    EXPECT_TRUE(again.grafonaIsEarlyRatingPromptEnabled());
    EXPECT_TRUE(again.grafonaIsOnSaveRatingPromptEnabled());
    EXPECT_TRUE(again.grafonaIsFourResumesRatingPromptEnabled());
    // With the flags on, showRatingPrompt makes exactly one store review request.
    again.showRatingPrompt();
    EXPECT_EQ(StoreReviewController::requestCount(), 1);
}

}  // namespace
