/*
 * Tests of the shared remote-config manager, built on the framework test fixture. Each case
 * configures the cloud app or leaves it unconfigured, takes RemoteConfigManager::shared(), and
 * checks typed reads, the one status notification, the log lines and the collection switches. The
 * first shared() call sets up and reads values at once. Its completion is counted only after the
 * main run loop turns. A host bundle list, when written, gives the defaults, and forgetFramework()
 * comes before a second configure so that the next shared() is built from the new list.
 */
#include "../FrameworkTestEnvironment.h"

#include "TestSupport.h"

namespace {

using RemoteConfigManagerTest = FrameworkTest;

TEST_F(RemoteConfigManagerTest, TheFirstUseSetsUpAndItsCompletionWaitsForTheNextTurn)
{
    CloudApp::configure({});
    // Counting starts before the manager exists, so the notification from its first setup is
    // caught in statusUpdates_.
    countStatusUpdates();
    RemoteConfigManager& manager = *RemoteConfigManager::shared();
    ASSERT_NE(manager.remoteConfig(), nullptr);
    // Still zero after shared() returns: the completion is posted to the main run loop, not
    // delivered inside the call.
    EXPECT_EQ(statusUpdates_, 0);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(statusUpdates_, 1);
    // The set-up runs once per process.
    manager.setupRemoteConfig();
    RunLoop::main()->runUntilIdle();
    // Still one, because the repeated setupRemoteConfig() posts no second notification.
    EXPECT_EQ(statusUpdates_, 1);
}

TEST_F(RemoteConfigManagerTest, DefaultsComeFromTheHostsListBeforeTheFrameworks)
{
    CloudApp::configure({});
    {
        CaptureLog log;
        const RemoteConfigManager& manager = *RemoteConfigManager::shared();
        // No host bundle was written, so these values come from the framework's own defaults list.
        EXPECT_EQ(manager.configBrasslaneAdvertTitleLabel(), "22+ Games in 1 App");
        EXPECT_EQ(manager.configBrasslaneAdvertSubTitleLabel(),
                  "Safe • No Ads • No In-App Costs • No External Links • Kid-Friendly • Learn through Play");
        EXPECT_TRUE(manager.configEnableReviewPromptOnCrumbs());
        EXPECT_TRUE(manager.configPlovioEnsureCompletedOncePriorToReview());
        EXPECT_FALSE(manager.configGrafonaEarlyRatingPromptEnabled());
        EXPECT_FALSE(manager.configGrafonaOnSaveRatingPromptEnabled());
        EXPECT_FALSE(manager.configGrafonaFourResumesRatingPromptEnabled());
        // Keys the lists do not set read as empty values; optional ones are present all the same,
        // but for the launch time: an unset one is none, not the start of 1970.
        EXPECT_EQ(manager.configQVWidgetIsEnabled(), false);
        EXPECT_EQ(manager.configQVWidgetLaunchApp(), "");
        EXPECT_EQ(manager.configQVWidgetNextAppLaunchTimestamp(), std::nullopt);
        EXPECT_TRUE(manager.voteItems().empty());
        // The manager logs while it reads the config, which is why the log is captured around
        // shared().
        EXPECT_TRUE(log.contains("got config"));
        // Key names only, never the values.
        EXPECT_TRUE(log.contains("configBrasslaneAdvertTitleLabel"));
        EXPECT_FALSE(log.contains("22+ Games"));
        EXPECT_FALSE(log.contains("voteItem"));
        // Boolean keys are logged with their value, while the title text above is logged by key
        // name only.
        EXPECT_TRUE(log.contains("configGrafonaEarlyRatingPromptEnabled false"));
    }
    // The shared objects are dropped here so that the next configure reads the host bundle written
    // below.
    forgetFramework();
    // This host list sets only two keys; all other keys now read empty, because the framework list
    // is no longer used.
    writeHostBundle({{"configBrasslaneAdvertTitleLabel", "Host title"}, {"qvwidget_vote_items", "x, y"}});
    CloudApp::configure({});
    CaptureLog log;
    const RemoteConfigManager& manager = *RemoteConfigManager::shared();
    EXPECT_EQ(manager.configBrasslaneAdvertTitleLabel(), "Host title");
    // The host's list replaces the framework's whole.
    EXPECT_FALSE(manager.configEnableReviewPromptOnCrumbs());
    // "x, y" splits at the comma without trimming, into "x" and " y"; the kept leading space is
    // why the second line has one more space.
    EXPECT_TRUE(log.contains("voteItem  x"));
    EXPECT_TRUE(log.contains("voteItem   y"));
}

TEST_F(RemoteConfigManagerTest, WithoutTheCloudClientEveryKeyReadsEmpty)
{
    // CloudApp::configure is never called in this test, so the manager has no client to read from.
    const RemoteConfigManager& manager = *RemoteConfigManager::shared();
    EXPECT_EQ(manager.remoteConfig(), nullptr);
    EXPECT_EQ(manager.configBrasslaneAdvertTitleLabel(), "");
    // An unset boolean reads as false, just as an empty string reads as false.
    EXPECT_FALSE(manager.configEnableReviewPromptOnResume());
}

TEST_F(RemoteConfigManagerTest, CollectionSwitchesFollowTheirKeysOnEveryUpdate)
{
    // By the boolean rule, "YES" reads true and "0" reads false; these values set the two sinks'
    // collection switches.
    writeHostBundle({{"plovio_analytics_enabled", "YES"}, {"plovio_crash_reporting_enabled", "0"}});
    CloudApp::configure({});
    RemoteConfigManager& manager = *RemoteConfigManager::shared();
    EXPECT_TRUE(EventSink::analytics().isCollectionEnabled());
    EXPECT_FALSE(EventSink::crashReporter().isCollectionEnabled());
    // logEvent reports whether the event was recorded; a sink whose collection is off drops it.
    EXPECT_TRUE(EventSink::analytics().logEvent("widgetPressed"));
    EXPECT_FALSE(EventSink::crashReporter().logEvent("crash"));
    EXPECT_EQ(EventSink::analytics().events().size(), 1u);
    EXPECT_TRUE(EventSink::crashReporter().events().empty());

    // Switched by hand in between: the next update puts the key's value back.
    EventSink::analytics().setCollectionEnabled(false);
    EventSink::crashReporter().setCollectionEnabled(true);
    // updateConfigValues applies the keys again, which overrides the switches set by hand just
    // above.
    manager.updateConfigValues();
    EXPECT_TRUE(EventSink::analytics().isCollectionEnabled());
    EXPECT_FALSE(EventSink::crashReporter().isCollectionEnabled());
}

TEST_F(RemoteConfigManagerTest, TheCatalogueIsLostWholeByOneBadEntry)
{
    // One entry with every field filled, plus an unknown "extra" key that the decoder ignores.
    const std::string good = R"({"bundleId": "net.plovio.grafona", "url": "u", "iconFilename": "i.png", "appId": "42",
        "name": "Grafona", "urlScheme": "grafona", "everythingBundle": "e", "widgetYLocation": 0.25,
        "launchScreenTitle": "Sketch", "extra": 1})";
    const auto items = decodePlovioItems("[" + good + "]");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].appId, "42");
    EXPECT_FLOAT_EQ((*items)[0].widgetYLocation, 0.25f);

    CaptureLog log;
    // One incomplete entry empties the whole optional, even though the first entry would decode.
    EXPECT_FALSE(decodePlovioItems("[" + good + R"(, {"bundleId": "x"}])"));
    // A field of the wrong JSON type fails the decode in the same way as a missing field.
    EXPECT_FALSE(decodePlovioItems(R"([{"widgetYLocation": "high"}])"));
    // The top level must be an array; an object is refused even when it is empty.
    EXPECT_FALSE(decodePlovioItems("{}"));
    EXPECT_FALSE(decodePlovioItems("not json"));
    // An empty array is a success that yields an empty list, so the optional is engaged.
    EXPECT_TRUE(decodePlovioItems("[]"));
}

}  // namespace
