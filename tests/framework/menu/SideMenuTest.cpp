/*
 * Drives the side menu's vote poll, remote question labels, launch countdown and tooltips through
 * the storyboard scene. The fixture pins a machine identifier and writes a host bundle of remote
 * settings before the framework is set up again. Each test therefore starts from a known
 * three-question poll for the app named in qvwidget_launch_app. Votes are cast by tapping yes or
 * no buttons and then the submit button. The main loop is then pumped until the menu stops
 * sending, while a canned HTTP server records each request and answers from its queue in order.
 */
#include "../PromptScreenTest.h"

#include "menu/SideMenuViewController.h"
#include "menu/VotePoll.h"
#include "prompts/VoteHelpPromptViewController.h"

#include "CannedHTTPServer.h"
#include "TestSupport.h"
#include "foundation/DeviceProfile.h"
#include "ui/NavigationController.h"
#include "ui/PresentationRegistry.h"

namespace {

using Response = CannedHTTPServer::Response;
using Answer = VotePoll::Answer;

// Every test starts with the same launch app, three questions and enabled analytics, and
// environment_ carries the per-test vote address.
class SideMenuTest : public PromptScreenTest {
protected:
    SideMenuTest()
    {
        environment_.set("GRAFONA_MACHINE", "iPhone7,1");
        // Reset after the variable is set, so that the next read of the current profile is built
        // from this machine identifier and not from an earlier one.
        DeviceProfile::resetCurrent();
        configure({});
    }
    ~SideMenuTest() override
    {
        // Clearing the registry keeps an alert left by one test, such as the vote failure title,
        // from being the top() seen by the next.
        PresentationRegistry::shared().clear();
        DeviceProfile::resetCurrent();
    }

    // The remote settings the menu reads, over those every test shares.
    void configure(std::map<std::string, std::string> settings)
    {
        // insert leaves an existing key alone, so a value passed by a test wins over these
        // defaults: configure({{"qvwidget_vote_items", "One,Two"}}) keeps "One,Two" and ignores
        // the default questions.
        settings.insert({"qvwidget_launch_app", "tintaro"});
        settings.insert({"qvwidget_is_enabled", "true"});
        // The first question holds & and =, which the expected vote target later shows passing
        // through unencoded.
        settings.insert({"qvwidget_vote_items", "a&b=c,Q2,Q3"});
        settings.insert({"plovio_analytics_enabled", "true"});
        writeHostBundle(settings);
        // The framework is forgotten and set up only after the bundle is written, so setup reads
        // these settings.
        forgetFramework();
        PlovioManager::shared()->setup();
        // Icons missing from the framework are asked of a closed loopback port, never the maker.
        PlovioManager::shared()->appIconCache().setStoreBaseURL("http://127.0.0.1:9");
    }

    LMRef<SideMenuViewController> openMenu()
    {
        // Presented on the test root, as a user opening the menu would see it.
        LMRef<SideMenuViewController> menu = scene<SideMenuViewController>("Storyboard", "SideMenuVC");
        EXPECT_TRUE(menu);
        present(*menu);
        return menu;
    }

    // Votes go to `server`'s vote page.
    void voteTo(const CannedHTTPServer& server) { environment_.set("GRAFONA_VOTE_URL", server.baseURL().c_str()); }

    // Answers go to the vote items in order, the first answer to the first item. Fewer answers
    // leave the remaining items unanswered, and there must not be more answers than items.
    static void answerAll(SideMenuViewController& menu, std::initializer_list<Answer> answers)
    {
        int question = 0;
        for (Answer answer : answers) {
            const VoteItem& item = menu.voteItems()[question++];
            (answer == Answer::Yes ? item.yesButton : item.noButton)->sendActionsForControlEvents(kControlEventTouchUpInside);
        }
    }
    static void send(SideMenuViewController& menu)
    {
        menu.submitVoteButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    }
    // Runs the main loop until the vote page answered (at most the hang limit).
    static void waitForReply(const SideMenuViewController& menu)
    {
        // The wait ends at the hang limit even if sending never finished, hence the assertion that
        // follows.
        pumpMainUntil([&] { return !menu.isSending(); });
        ASSERT_FALSE(menu.isSending());
    }

    ScopedEnvironment environment_;
};

// Each case pairs a base URL and a submission (options, results, device, bundle) with the exact
// URL expected. A base ending in "/" gains no second slash. &, = and commas pass through, while ?,
// #, [, ], / and % inside an option are percent-encoded, as are spaces, CR, LF and UTF-8 bytes.
// For example, "x y" becomes x%20y and é becomes %C3%A9. Empty device and bundle leave type= and
// bundle= with nothing after them.
TEST(VoteRequestURL, ValuesGoInThePagesOwnFormEncodedOnlyWhereTheURLNeedsIt)
{
    struct Case {
        const char* base;
        VoteSubmission votes;
        const char* url;
    };
    const Case cases[] = {
        {"https://site.example", {"A,B,C,", "2,1,2,", "iPhone 6 Plus", "net.plovio.grafona"},
         "https://site.example/plovio_vote_submit.php?voteOptions=A,B,C,voteResult=2,1,2,"
         "?type=iPhone%206%20Plus" "bundle=net.plovio.grafona"},
        {"http://127.0.0.1:8080/", {"a&b=c,?,#,[x]/%,", "1,1,1,", "iPad", "x y"},
         "http://127.0.0.1:8080/plovio_vote_submit.php?voteOptions=a&b=c,%3F,%23,%5Bx%5D%2F%25,voteResult=1,1,1,"
         "?type=iPad" "bundle=x%20y"},
        {"https://site.example", {"Caf\xc3\xa9?\r\n,", "2,", "", ""},
         "https://site.example/plovio_vote_submit.php?voteOptions=Caf%C3%A9%3F%0D%0A,voteResult=2,?type=bundle="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoteRequest::url(c.base, c.votes), c.url);
}

// The button shows its in-progress state at once, but the poll counts as sent only after the 200
// reply. Answers Yes, No, Yes appear as voteResult=2,1,2, so yes is sent as 2 and no as 1.
TEST_F(SideMenuTest, VotesGoOutOnceAndCountAsSentAfterThePageTookThem)
{
    CannedHTTPServer server({Response(200, "ok")});
    voteTo(server);
    LMRef<SideMenuViewController> menu = openMenu();
    answerAll(*menu, {Answer::Yes, Answer::No, Answer::Yes});
    send(*menu);
    EXPECT_FALSE(menu->submitVoteButtonInProgress()->isHidden());
    EXPECT_FALSE(menu->submitVoteButton()->isEnabled());
    EXPECT_FALSE(VotePoll("tintaro").isSent()) << "not before the page answered";
    waitForReply(*menu);

    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "GET");
    // The type value is the device name that the profile derives from the machine identifier set
    // in the fixture.
    EXPECT_EQ(server.received()[0].target,
              "/plovio_vote_submit.php?voteOptions=a&b=c,Q2,Q3,voteResult=2,1,2,"
              "?type=iPhone%206%20Plus" "bundle=net.plovio.grafona");
    EXPECT_TRUE(VotePoll("tintaro").isSent());
    EXPECT_TRUE(menu->submitVoteLabel()->isHidden());
    EXPECT_FALSE(menu->voteSentLabel()->isHidden());
    EXPECT_TRUE(menu->submitVoteButton()->isSelected());
    EXPECT_TRUE(menu->submitVoteButton()->isEnabled());
    EXPECT_TRUE(menu->submitVoteButtonInProgress()->isHidden());
    const std::vector<std::string> events = analyticsEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "widgetVoteSubmitted"), events.end());

    // A second send shows the poll's tooltip and asks nothing.
    send(*menu);
    EXPECT_FALSE(menu->isSending());
    EXPECT_FALSE(menu->toolTipVoteItem()->isHidden());
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(SideMenuTest, AFailedSendLeavesThePollUnsentAndTellsTheUser)
{
    // The queue answers 500 to the first send and 204 with an empty body to the retry, and that
    // 204 is taken as success.
    CannedHTTPServer server({Response(500, "down"), Response(204, "")});
    voteTo(server);
    LMRef<SideMenuViewController> menu = openMenu();
    answerAll(*menu, {Answer::No, Answer::No, Answer::Yes});
    send(*menu);
    waitForReply(*menu);
    EXPECT_FALSE(VotePoll("tintaro").isSent());
    EXPECT_FALSE(menu->submitVoteButton()->isSelected());
    EXPECT_TRUE(menu->submitVoteButton()->isEnabled());
    EXPECT_FALSE(menu->submitVoteLabel()->isHidden());
    EXPECT_TRUE(menu->voteSentLabel()->isHidden());
    ASSERT_NE(PresentationRegistry::shared().top(), nullptr);
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationTitle(), SideMenuViewController::kVoteFailedTitle);

    // The user tries again, and this time it goes through.
    send(*menu);
    waitForReply(*menu);
    // The failed send left the poll unsent, so the retry makes a second request.
    EXPECT_EQ(server.received().size(), 2u);
    EXPECT_TRUE(VotePoll("tintaro").isSent());
}

TEST_F(SideMenuTest, AnUnreachablePageIsAFailureToo)
{
    environment_.set("GRAFONA_VOTE_URL", "http://vote.example");  // plain HTTP off the loopback: refused
    LMRef<SideMenuViewController> menu = openMenu();
    answerAll(*menu, {Answer::Yes, Answer::Yes, Answer::Yes});
    send(*menu);
    // Even with the connection refused, the send ends and waitForReply returns.
    waitForReply(*menu);
    EXPECT_FALSE(VotePoll("tintaro").isSent());
}

// Only two of the three questions are answered. Send opens the help prompt without starting a
// request and stores that the first-time help was shown. No vote address is set, since nothing
// should go out.
TEST_F(SideMenuTest, AnUnansweredQuestionOpensTheHelpPromptInsteadOfSending)
{
    LMRef<SideMenuViewController> menu = openMenu();
    answerAll(*menu, {Answer::Yes, Answer::No});
    send(*menu);
    EXPECT_FALSE(menu->isSending());
    EXPECT_NE(dynamic_cast<VoteHelpPromptViewController*>(menu->presentedViewController()), nullptr);
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey(VotePoll::kVoteFtueWasShownKey));
}

// The first case has fewer questions than labels, so the third label keeps its placeholder. The
// second has four questions, and the fourth is dropped. configure runs inside the loop so each
// menu reads its own questions, and view() is checked before the labels are read.
TEST_F(SideMenuTest, RemoteQuestionsFillUpToThreeLabels)
{
    struct Case {
        const char* questions;
        std::array<const char*, 3> labels;
    };
    const Case cases[] = {
        {"One,Two", {"One", "Two", "Question 3"}},
        {"One,Two,Three,Four", {"One", "Two", "Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questions);
        configure({{"qvwidget_vote_items", c.questions}});
        LMRef<SideMenuViewController> menu = scene<SideMenuViewController>("Storyboard", "SideMenuVC");
        ASSERT_NE(menu->view(), nullptr);
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(menu->voteItems()[i].label->text(), c.labels[i]);
    }
}

TEST_F(SideMenuTest, AReopenedMenuShowsTheCurrentAppsPoll)
{
    // Answers are kept per app key with 1-based question numbers: answer 1 shows on voteItems()[0]
    // and answer 2 on voteItems()[1]. The stored integer for No is 1.
    VotePoll("tintaro").setAnswer(1, Answer::Yes);
    VotePoll("tintaro").setAnswer(2, Answer::No);
    VotePoll("tintaro").markSent();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey("tintaro_voteItem2Key"), 1);

    LMRef<SideMenuViewController> menu = scene<SideMenuViewController>("Storyboard", "SideMenuVC");
    ASSERT_NE(menu->view(), nullptr);
    EXPECT_TRUE(menu->voteItems()[0].yesButton->isSelected());
    EXPECT_FALSE(menu->voteItems()[0].noButton->isSelected());
    EXPECT_TRUE(menu->voteItems()[1].noButton->isSelected());
    EXPECT_FALSE(menu->voteItems()[2].yesButton->isSelected() || menu->voteItems()[2].noButton->isSelected());
    EXPECT_FALSE(menu->voteSentLabel()->isHidden());

    // Another launch app reads answers under another key, so the fresh menu shows nothing answered
    // and nothing sent.
    configure({{"qvwidget_launch_app", "other"}});
    LMRef<SideMenuViewController> fresh = scene<SideMenuViewController>("Storyboard", "SideMenuVC");
    ASSERT_NE(fresh->view(), nullptr);
    for (const VoteItem& item : fresh->voteItems())
        EXPECT_FALSE(item.yesButton->isSelected() || item.noButton->isSelected());
    EXPECT_TRUE(fresh->voteSentLabel()->isHidden());
}

TEST_F(SideMenuTest, TheCountdownTurnsGreenOnLaunchAndStopsWithTheMenu)
{
    // A launch timestamp long past shows the launched text in green, and the far-future one below
    // shows a countdown in white.
    configure({{"qvwidget_next_app_launch_timestamp", "100"}});  // long past
    LMRef<SideMenuViewController> menu = openMenu();
    EXPECT_EQ(menu->timerLabel()->text(), "Launched!");
    EXPECT_EQ(menu->timerLabel()->textColor(), (Color{0, 1, 0, 1}));

    menu->shareButtonPressed();
    // Advancing one transition lets the dismissal finish before the next menu is opened.
    advance(ViewController::kTransitionDuration);
    configure({{"qvwidget_next_app_launch_timestamp", "99999999999"}});
    menu = openMenu();
    EXPECT_NE(menu->timerLabel()->text(), "Launched!");
    EXPECT_EQ(menu->timerLabel()->textColor(), Color::white());

    // Gone from the screen, the menu stops listening; freed, nothing refers to it.
    menu->shareButtonPressed();
    advance(ViewController::kTransitionDuration);
    // A marker text that shows whether a countdown update still reaches this menu.
    menu->timerLabel()->setText("stale");
    PlovioManager::shared()->updateWidgetCountdown();
    EXPECT_EQ(menu->timerLabel()->text(), "stale");
    menu = nullptr;
    PlovioManager::shared()->updateWidgetCountdown();
    NotificationCenter::defaultCenter()->post("MissingAppIconWasDownloaded");
}

// Opening the bottom tooltip hides the top one, and a second call toggles the bottom one off with
// alpha 0.
TEST_F(SideMenuTest, OneTooltipAtATime)
{
    LMRef<SideMenuViewController> menu = openMenu();
    menu->showToolTip();
    // After 0.3 s of simulated time the fade-in has reached full alpha.
    advance(0.3);
    EXPECT_FALSE(menu->toolTipTopItem()->isHidden());
    EXPECT_DOUBLE_EQ(menu->toolTipTopItem()->presentedAlpha(), 1.0);
    EXPECT_TRUE(menu->toolTipTopItem()->isAnimating()) << "it keeps bobbing";

    menu->showToolTipBottom();
    EXPECT_TRUE(menu->toolTipTopItem()->isHidden());
    EXPECT_FALSE(menu->toolTipBottomItem()->isHidden());
    menu->showToolTipBottom();
    EXPECT_TRUE(menu->toolTipBottomItem()->isHidden());
    EXPECT_DOUBLE_EQ(menu->toolTipBottomItem()->alpha(), 0.0);
}

TEST_F(SideMenuTest, TheCountdownTooltipClosesALaunchedMenu)
{
    configure({{"qvwidget_next_app_launch_timestamp", "100"}});
    // The manager shows the menu inside a navigation controller. Since the launch time has passed,
    // the countdown tooltip dismisses the whole presentation instead of showing a tip.
    PlovioManager::shared()->showSideMenu(nullptr);
    auto* navigation = dynamic_cast<NavigationController*>(root_->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* menu = dynamic_cast<SideMenuViewController*>(navigation->topViewController());
    ASSERT_NE(menu, nullptr);
    advance(ViewController::kTransitionDuration);
    menu->showToolTip();
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

}  // namespace
