/*
 * Tests the cross-promotion advert screen and the event ping it sends. The advert's texts come
 * from remote settings in the host bundle, and its close button simply dismisses it. The try
 * button records an analytics event, asks for the store sheet and pings the site. Pings go to a
 * local canned HTTPS server whose self-signed certificate the ping target trusts, and waitForPings
 * runs the main loop until none is pending. The fixture's destructor resets the ping target so
 * later tests do not reuse this server.
 */
#include "../PromptScreenTest.h"

#include "promo/BrasslaneAdvertViewController.h"
#include "promo/BrasslaneEventPing.h"
#include "promo/CrossPromoRoute.h"

#include "CannedHTTPServer.h"
#include "TestIdentity.h"
#include "TestSupport.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

using Response = CannedHTTPServer::Response;

class BrasslaneAdvertTest : public PromptScreenTest {
protected:
    ~BrasslaneAdvertTest() override { BrasslaneEventPing::resetTarget(); }

    LMRef<BrasslaneAdvertViewController> advert()
    {
        return scene<BrasslaneAdvertViewController>(BrasslaneAdvertViewController::kStoryboardName,
                                                    BrasslaneAdvertViewController::kSceneIdentifier);
    }

    // Pings go to `server`, which is trusted through the test's own certificate.
    void pingTo(const CannedHTTPServer& server)
    {
        std::string site = server.baseURL();
        // The ping appends its own path starting with "/", as the expected target shows.
        site.pop_back();  // the trailing "/"
        BrasslaneEventPing::setTarget({site, identity_.certificatePEM});
    }

    // Runs the main loop until every ping has its reply (at most the hang limit).
    static void waitForPings()
    {
        pumpMainUntil([] { return BrasslaneEventPing::pendingCount() == 0; });
    }

    // A certificate for the loopback address, so the handshake succeeds when its PEM is the one
    // trusted.
    TestIdentity identity_ = makeSelfSignedIdentity("IP:127.0.0.1");
};

// The manager's facade is used instead of the scene helper, so the storyboard class and the remote
// text keys are checked together. The advert's backdrop sits on the root view at alpha 0.55.
TEST_F(BrasslaneAdvertTest, TheFacadeShowsTheAdvertWithTheRemoteTexts)
{
    writeHostBundle({{"configBrasslaneAdvertTitleLabel", "Forty games"}, {"configBrasslaneAdvertSubTitleLabel", "No ads"}});
    CloudApp::configure({});
    PlovioManager::shared()->showBrasslaneAdvert();
    advance(ViewController::kTransitionDuration);
    auto* screen = dynamic_cast<BrasslaneAdvertViewController*>(root_->presentedViewController());
    ASSERT_NE(screen, nullptr) << "the storyboard names the advert's class";
    ASSERT_NE(screen->titleLabel(), nullptr);
    ASSERT_NE(screen->subTitleLabel(), nullptr);
    EXPECT_EQ(screen->titleLabel()->text(), "Forty games");
    EXPECT_EQ(screen->subTitleLabel()->text(), "No ads");
    View* backdrop = PromptBackdrop::current(PromptKind::Advert);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->superview(), root_->view());
    EXPECT_DOUBLE_EQ(backdrop->alpha(), 0.55);
}

TEST_F(BrasslaneAdvertTest, DismissClosesTheAdvertAndItsBackdrop)
{
    LMRef<BrasslaneAdvertViewController> screen = advert();
    ASSERT_TRUE(screen);
    present(*screen);
    CaptureLog log;
    // The close button is found by its × title.
    press(*screen, "\u00d7");
    EXPECT_TRUE(log.contains("dismissButtonPressed"));
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_TRUE(PromptBackdrop::current(PromptKind::Advert)->isHidden());
    // Dismissing sends no analytics event and starts no ping.
    EXPECT_TRUE(analyticsEvents().empty());
    EXPECT_EQ(BrasslaneEventPing::pendingCount(), 0u);
}

TEST_F(BrasslaneAdvertTest, TryPingsTheMakersSiteAndOpensTheStoreSheet)
{
    CannedHTTPServer server({Response(200, "ok")}, identity_);
    pingTo(server);
    LMRef<BrasslaneAdvertViewController> screen = advert();
    ASSERT_TRUE(screen);
    present(*screen);
    // The remote settings, read as the advert loaded, switched collection to their value.
    EventSink::analytics().setCollectionEnabled(true);
    CaptureLog log;
    press(*screen, "Try it");
    // Exactly one event, and the advert is gone before any ping reply arrives.
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"BrasslaneAdvertTryButtonPressed"});
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    // The store sheet is asked for at once, for the advertised app.
    EXPECT_TRUE(log.contains("tryButtonPressed"));
    EXPECT_TRUE(log.contains(kAdvertisedAppStoreItem));
    waitForPings();
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "GET");
    EXPECT_EQ(server.received()[0].target, "/brasslane_event.php?type=tryButtonPressed");
    EXPECT_TRUE(log.contains("ok"));
}

TEST_F(BrasslaneAdvertTest, AFailedPingChangesNothing)
{
    // A second identity that the target does not trust, so the handshake fails before any reply.
    // The log then shows the ping's prefix but never the 500 body.
    CannedHTTPServer server({Response(500, "down")}, makeSelfSignedIdentity("IP:127.0.0.1"));
    pingTo(server);  // trusts another certificate: the handshake fails
    CaptureLog log;
    BrasslaneEventPing::send();
    waitForPings();
    EXPECT_EQ(BrasslaneEventPing::pendingCount(), 0u);
    EXPECT_TRUE(log.contains("BrasslaneEventPing: "));
    EXPECT_FALSE(log.contains("down"));
}

TEST(BrasslaneEventPingTest, TheLogShowsAShortSafeExcerptOfTheReply)
{
    // The excerpt keeps at most kLoggedCharacters characters and then adds "..." and the reply's
    // total size in bytes. CR, LF, ESC, DEL, the C1 controls and U+2028 each become a space, and
    // an invalid byte becomes U+FFFD. The expected texts imply a limit of 120: the limit plus
    // "bcd" logs "(123 bytes)". The limit plus a two-byte é is one character too many and logs
    // "(122 bytes)".
    const std::string limit(BrasslaneEventPing::kLoggedCharacters, 'a');
    struct Case {
        const char* name;
        std::string body;
        std::string logged;
    };
    const Case cases[] = {
        {"short", "thanks", "thanks"},
        {"at the limit", limit, limit},
        {"longer", limit + "bcd", limit + "... (123 bytes)"},
        {"line breaks", "one\r\ntwo", "one  two"},
        {"terminal controls", "a\x1b[2Jb\xc2\x9b" "1mc\xc2\x85" "d\xe2\x80\xa8" "e\x7f", "a [2Jb 1mc d e "},
        {"malformed", "a\xff", "a\xef\xbf\xbd"},
        {"characters, not bytes", std::string(BrasslaneEventPing::kLoggedCharacters, 'x') + "\xc3\xa9",
         std::string(BrasslaneEventPing::kLoggedCharacters, 'x') + "... (122 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrasslaneEventPing::loggedBody(c.body), c.logged);
    }
}

}  // namespace
