/*
 * End-to-end tests of the remote-config fetch. A CannedHTTPServer on loopback, with a self-signed
 * identity, answers canned responses in order. The cloud client is configured with the server's
 * URL and certificate, and RemoteConfigManager::shared() starts one fetch whose status
 * notification the fixture waits for. The cases cover how fetched text is applied, logged and
 * stored for the next run. They also check that a failure, a timeout, a client ending mid-fetch or
 * a foreign certificate each posts once and keeps the active values. Finally, they check how the
 * minimum interval and a future fetch time decide whether the network is asked again.
 */
#include "../FrameworkTestEnvironment.h"

#include "CannedHTTPServer.h"
#include "TestIdentity.h"

#include "TestSupport.h"

#include "foundation/FileSystem.h"
#include "foundation/WallClock.h"

#include <nlohmann/json.hpp>

namespace {

using Response = CannedHTTPServer::Response;

// Reply values used across the cases. "a,,b, c" lists as "a", "b" and " c". "0x10" reads 0,
// because only a decimal prefix counts, and "ignored" holds a number rather than a string.
const std::string kValues = R"({"config_grafona_early_rating_prompt_enabled": "YES",
    "qvwidget_vote_items": "a,,b, c", "notifications_fixed_days": "1,3",
    "qvwidget_next_app_launch_timestamp": "0x10", "plovio_analytics_enabled": "true",
    "configBrasslaneAdvertTitleLabel": "Fetched", "ignored": 5})";

class RemoteFetchTest : public FrameworkTest {
protected:
    // The cloud client pointed at `server`, trusting only the test's own certificate.
    void configure(const CannedHTTPServer& server, double timeout = kHangLimit.count())
    {
        // The second argument is the PEM certificate that the client accepts from the server.
        CloudApp::configure({server.baseURL() + "config", identity_.certificatePEM});
        // A minimum interval of 0 lets every refresh reach the server; the second field is the
        // fetch timeout.
        RemoteConfig::remoteConfig()->setConfigSettings({0, timeout});
    }

    // Makes the manager (which fetches once) and waits for that fetch's one notification.
    RemoteConfigManager& startAndWait()
    {
        countStatusUpdates();
        RemoteConfigManager& manager = *RemoteConfigManager::shared();
        // The main loop runs until the first notification arrives.
        runUntilStatusUpdates(1);
        // Checks that no second notification came in the same run of the loop.
        EXPECT_EQ(statusUpdates_, 1);
        return manager;
    }

    // Runs the loop a little longer: nothing more may be posted.
    void expectNoFurtherUpdate()
    {
        // The loop runs 0.3 seconds past the first notification, long enough for a stray second
        // post to show.
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.3);
        EXPECT_EQ(statusUpdates_, 1);
    }

    TestIdentity identity_ = makeSelfSignedIdentity("IP:127.0.0.1");
};

TEST_F(RemoteFetchTest, FetchedValuesAreAppliedOnTheMainThreadAndKeptForTheNextRun)
{
    CannedHTTPServer server({Response(200, kValues)}, identity_);
    configure(server);
    RemoteConfigManager& manager = startAndWait();
    expectNoFurtherUpdate();

    ASSERT_EQ(server.received().size(), 1u);
    // The request path comes from the "config" suffix added to baseURL().
    EXPECT_EQ(server.received()[0].target, "/config");
    EXPECT_TRUE(manager.configGrafonaEarlyRatingPromptEnabled());
    EXPECT_EQ(manager.voteItems(), (std::vector<std::string>{"a", "b", " c"}));
    // The key is set, so the result is present rather than nullopt, and "0x10" reads as 0.
    EXPECT_EQ(manager.configQVWidgetNextAppLaunchTimestamp(), 0.0);
    EXPECT_EQ(manager.configBrasslaneAdvertTitleLabel(), "Fetched");
    EXPECT_TRUE(EventSink::analytics().isCollectionEnabled());
    // A fetch replaces every value: keys it lacks fall back to the defaults list.
    EXPECT_EQ(manager.configBrasslaneIntroSceneAdvertFilename(), "bl_cornerad_1.png");

    // A new run, with no server at all, starts from what was activated.
    forgetFramework();
    // No URL is given, so values come from the file that the previous fetch stored.
    CloudApp::configure({});
    RemoteConfigManager& restarted = *RemoteConfigManager::shared();
    EXPECT_TRUE(restarted.configGrafonaEarlyRatingPromptEnabled());
    // "1,3" from the first reply is read back from storage as two items.
    EXPECT_EQ(restarted.notificationsFixedDaysArray(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(restarted.configBrasslaneAdvertTitleLabel(), "Fetched");
}

TEST_F(RemoteFetchTest, RemoteTextIsKeptAsSentAndLoggedEscapedAndInBrief)
{
    // Each of the 5000 items carries an escape sequence and a newline, to test that logging
    // escapes control bytes and abbreviates long lists.
    constexpr int kVoteItems = 5000;
    std::string items;
    for (int i = 0; i < kVoteItems; ++i)
        items += (i ? "," : "") + std::string("\x1b[31mitem\nforged ") + std::to_string(i);
    const std::string title = "Title\x1b[2J\r\nforged: line\x01";
    // "k" and "k\0" differ only by a trailing NUL, and "nul" holds a NUL inside its value.
    nlohmann::json reply = {{"k", "w"}, {std::string("k\0", 2), "v"}, {"nul", std::string("a\0b", 3)},
                            {"qvwidget_vote_items", items}, {"configBrasslaneAdvertTitleLabel", title}};
    CannedHTTPServer server({Response(200, reply.dump())}, identity_);
    configure(server);
    CaptureLog log;
    RemoteConfigManager& manager = startAndWait();

    EXPECT_EQ(manager.voteItems().size(), size_t(kVoteItems));
    // The NUL-suffixed key does not overwrite "k".
    EXPECT_EQ(RemoteConfig::remoteConfig()->configValueForKey("k").stringValue(), "w");
    // A value with an embedded NUL reads as empty and is logged as holding a NUL.
    EXPECT_EQ(RemoteConfig::remoteConfig()->configValueForKey("nul").stringValue(), "");
    size_t voteLines = 0;
    for (const std::string& line : log.lines()) {
        voteLines += line.find("voteItem") != std::string::npos;
        // Every log line is free of escape, carriage-return and line-feed bytes.
        EXPECT_EQ(line.find_first_of("\x1b\r\n"), std::string::npos) << line;
    }
    // The list is logged in brief: a handful of item lines plus one count line, not 5000 lines.
    EXPECT_LE(voteLines, 11u);
    EXPECT_TRUE(log.contains("5000 items in all"));
    EXPECT_TRUE(log.contains("holds a NUL character"));

    // The next run reads back what the server said, from a file other readers can take too.
    std::string stored;
    ASSERT_TRUE(readWholeFile(RemoteConfig::storePath(), stored));
    EXPECT_FALSE(stored.starts_with("<?xml") && stored.find('\x1b') != std::string::npos);
    forgetFramework();
    CloudApp::configure({});
    RemoteConfigManager& restarted = *RemoteConfigManager::shared();
    EXPECT_EQ(RemoteConfig::remoteConfig()->configValueForKey("k").stringValue(), "w");
    // The stored title round-trips byte for byte, control characters included.
    EXPECT_EQ(restarted.configBrasslaneAdvertTitleLabel(), title);
}

TEST_F(RemoteFetchTest, EveryFailedFetchPostsOnceAndKeepsTheActiveValues)
{
    Response slow(200, kValues);
    // Five seconds is well past the 0.5 timeout that configure is given below.
    slow.delaySeconds = 5;
    struct Case {
        const char* name;
        Response response;
    };
    // Each case fails differently: a 500 status, truncated JSON, a top-level array, and a reply
    // that arrives too late.
    const Case cases[] = {
        {"server error", Response(500, kValues)},
        {"garbage", Response(200, "{\"config_grafona_early_rating_prompt_enabled\": \"YES\"")},
        {"not an object", Response(200, "[\"YES\"]")},
        {"slow reply", slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedHTTPServer server({c.response}, identity_);
        // Each case starts from fresh shared objects and a zero count, so startAndWait's check for
        // exactly one update holds per case.
        forgetFramework();
        statusUpdates_ = 0;
        configure(server, 0.5);
        CaptureLog log;
        RemoteConfigManager& manager = startAndWait();
        expectNoFurtherUpdate();
        EXPECT_TRUE(log.contains("RemoteConfig: fetch failed"));
        EXPECT_FALSE(manager.configGrafonaEarlyRatingPromptEnabled());
        EXPECT_EQ(manager.configBrasslaneAdvertTitleLabel(), "22+ Games in 1 App");
        // A failed fetch writes no store file, so the next run also starts from the defaults.
        EXPECT_FALSE(std::filesystem::exists(RemoteConfig::storePath()));
    }
}

// The client's transfer ends with it and never calls back into it; the caller still hears once.
TEST_F(RemoteFetchTest, AClientThatEndsDuringItsFetchReportsThatOnce)
{
    Response slow(200, kValues);
    slow.delaySeconds = 3;
    CannedHTTPServer server({slow}, identity_);
    configure(server);
    std::vector<std::string> errors;
    // The test keeps its own reference to the client, so the client ends only when the shared one
    // is purged and this reference is released.
    LMRef<RemoteConfig> client = RemoteConfig::remoteConfig();
    client->fetchAndActivate([&](RemoteConfigFetchAndActivateStatus status, const std::string& error) {
        EXPECT_EQ(status, RemoteConfigFetchAndActivateStatus::Error);
        errors.push_back(error);
    });
    // The client is ended only after the request has reached the server, so it ends mid-transfer
    // with the three-second reply still pending.
    pumpMainUntil([&] { return !server.received().empty(); });
    ASSERT_EQ(server.received().size(), 1u);
    RemoteConfig::purgeShared();
    client = nullptr;
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.3);

    // The callback ran exactly once, with the ended-client error.
    EXPECT_EQ(errors, std::vector<std::string>{"the client has ended"});
    EXPECT_FALSE(std::filesystem::exists(RemoteConfig::storePath()));
}

TEST_F(RemoteFetchTest, AServerWithAnotherCertificateIsRefused)
{
    // A separately made identity: the client trusts identity_'s certificate, not this server's.
    CannedHTTPServer server({Response(200, kValues)}, makeSelfSignedIdentity("IP:127.0.0.1"));
    configure(server);
    CaptureLog log;
    RemoteConfigManager& manager = startAndWait();
    EXPECT_TRUE(log.contains("RemoteConfig: fetch failed"));
    EXPECT_FALSE(manager.configGrafonaEarlyRatingPromptEnabled());
}

TEST_F(RemoteFetchTest, TwoFetchesRebuildTheListsAndPostTwice)
{
    CannedHTTPServer server({Response(200, kValues), Response(200, kValues)}, identity_);
    configure(server);
    RemoteConfigManager& manager = startAndWait();
    // refresh() starts a second fetch, which takes the second canned reply.
    manager.refresh();
    runUntilStatusUpdates(2);
    EXPECT_EQ(statusUpdates_, 2);
    // Still three items rather than six: the lists are rebuilt from the new values, not appended
    // to.
    EXPECT_EQ(manager.voteItems(), (std::vector<std::string>{"a", "b", " c"}));
    EXPECT_EQ(server.received().size(), 2u);
}

TEST_F(RemoteFetchTest, WithinTheMinimumIntervalTheActiveValuesAreReused)
{
    // A second fetch would take "{}", which would clear the fetched values; they survive only if
    // the server is not asked again.
    CannedHTTPServer server({Response(200, kValues), Response(200, "{}")}, identity_);
    CloudApp::configure({server.baseURL() + "config", identity_.certificatePEM});
    RemoteConfigManager& manager = startAndWait();
    // The one-hour interval is set after the first fetch, so that first fetch still reached the
    // network.
    RemoteConfig::remoteConfig()->setConfigSettings({3600, 10});
    manager.refresh();
    runUntilStatusUpdates(2);
    EXPECT_EQ(statusUpdates_, 2);
    // Only one request came in: the refresh inside the interval reused the active values and still
    // posted an update.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(manager.configGrafonaEarlyRatingPromptEnabled());
}

// Stored "activated" values that are no dictionary are left out with a line naming the file and the
// key; their fetch time then vouches for nothing, and the first fetch goes to the network.
TEST_F(RemoteFetchTest, StoredActivatedValuesOfAnotherTypeAreLeftOutWithALogLine)
{
    const PropertyValue stored(PropertyValue::Dictionary{{"activated", "junk"}, {"lastFetchTime", WallClock::date()}});
    // The user data directory must exist before the store file can be written.
    ASSERT_TRUE(makeDirectories(userDataDirectory()));
    ASSERT_TRUE(writePropertyListFile(stored, RemoteConfig::storePath()));
    CannedHTTPServer server({Response(200, kValues)}, identity_);
    CloudApp::configure({server.baseURL() + "config", identity_.certificatePEM});
    CaptureLog log;
    RemoteConfigManager& manager = startAndWait();
    EXPECT_TRUE(log.contains("RemoteConfig.plist: activated is not a dictionary"));
    // The stored fetch time was just now, yet the network was asked.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(manager.configGrafonaEarlyRatingPromptEnabled());
}

// A last fetch that seems to lie in the future (the clock was set back, or the stored time is
// damaged) must not hold every later fetch back until then.
TEST_F(RemoteFetchTest, AFetchTimeInTheFutureHoldsNoFetchBack)
{
    // A manual wall clock starting at 1.8e9 seconds lets the test move time backward.
    ManualClock calendar(1.8e9);
    WallClock::setSource(&calendar);
    CannedHTTPServer server({Response(200, kValues), Response(200, "{}")}, identity_);
    CloudApp::configure({server.baseURL() + "config", identity_.certificatePEM});
    RemoteConfigManager& manager = startAndWait();
    RemoteConfig::remoteConfig()->setConfigSettings({3600, 10});
    // Moving the clock back a day puts the stored fetch time in the future, so the elapsed time
    // since it is negative.
    calendar.advance(-86400);
    manager.refresh();
    runUntilStatusUpdates(2);
    // The real clock is restored before the checks, so a failed expectation does not leave the
    // manual source installed.
    WallClock::setSource(nullptr);
    EXPECT_EQ(server.received().size(), 2u);
    EXPECT_FALSE(manager.configGrafonaEarlyRatingPromptEnabled()) << "the second reply is in force";
}

}  // namespace
