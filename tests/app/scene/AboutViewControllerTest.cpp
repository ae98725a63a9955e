// The about screen as the scene made it: opening and closing over the window, the pager's page
// and dots, and where its buttons lead.
#include "SceneFixture.h"

#include "about/AboutScreenViewController.h"

#include "app/Application.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/PresentationRegistry.h"

// TearDown clears pending presentations and puts a fresh URL opener on the application, so opened
// URLs and launchers set by one test do not reach the next.
class AboutViewControllerTest : public SceneFixture {
protected:
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
        Application::sharedApplication().urlOpener() = URLOpener();
    }

    // Valid only after start(), which builds the layer that owns the about controller.
    AboutViewController& about() { return *layer_->aboutController(); }
    // The engine counts as stopped while the shared director is paused.
    bool engineStopped() const { return LMDirector::sharedDirector()->isPaused(); }
    const std::vector<std::string>& openedURLs() { return Application::sharedApplication().urlOpener().openedURLs(); }
};

TEST(AboutPagesTest, ThePageSwitchesPastHalfOfTheNextAndAZeroWidthGivesNone)
{
    struct Case {
        double offset, width;
        std::optional<int32_t> page;
    };
    // The page is the offset over the width rounded half up: 159/320 gives 0, 160/320 gives
    // exactly 0.5 and so page 1, 1120/320 gives 3.5 and so page 4, and -161/320 gives -1. A zero
    // or negative width gives no page.
    const Case cases[] = {
        {0, 320, 0},   {159, 320, 0},  {160, 320, 1},  {320, 320, 1},   {479, 320, 1},
        {640, 320, 2}, {960, 320, 3},  {1120, 320, 4}, {-161, 320, -1}, {200, 0, std::nullopt},
        {200, -5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutViewController::pageForOffset(c.offset, c.width), c.page) << c.offset << " / " << c.width;
}

TEST_F(AboutViewControllerTest, TheLayoutFollowsTheDeviceClass)
{
    // Both taller phone classes take the ip5 layout, with the first dot at y 280.
    for (DeviceClass device : {DeviceClass::Phone568, DeviceClass::Phone812}) {
        start(device);
        EXPECT_EQ(about().layoutName(), "AboutView_ip5") << static_cast<int>(device);
        EXPECT_EQ(about().dotPosition(1).y, 280);
        stop();
    }
}

TEST_F(AboutViewControllerTest, ScrollingMovesTheSelectedDotAndTheOthersFillTheRest)
{
    start();
    EXPECT_EQ(about().layoutName(), "AboutView");
    ScrollView* pager = about().sV();
    ASSERT_NE(pager, nullptr);
    // A content width of 1280 holds four pages of 320, and paging is on.
    EXPECT_EQ(pager->contentSize(), (Size{1280, 240}));
    EXPECT_TRUE(pager->isPagingEnabled());
    const double x = pager->frame().origin.x;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(about().dotPosition(n), (Point{x + 127 + 18 * (n - 1), 205})) << n;
    EXPECT_EQ(about().blueOne()->frame().origin, about().dotPosition(1));

    // Offset 640 is page 2. Pages count from 0 and dot positions from 1, so the blue dot takes
    // position 3 and the three plain dots fill positions 1, 2 and 4 in order.
    pager->setContentOffset({640, 0});
    EXPECT_EQ(about().currentPage(), 2);
    EXPECT_EQ(about().blueOne()->frame().origin, about().dotPosition(3));
    EXPECT_EQ(about().plainDot(1)->frame().origin, about().dotPosition(1));
    EXPECT_EQ(about().plainDot(2)->frame().origin, about().dotPosition(2));
    EXPECT_EQ(about().plainDot(3)->frame().origin, about().dotPosition(4));

    // 170 is just past half of 320, so the page is 1 and the blue dot takes position 2.
    pager->setContentOffset({170, 0});
    EXPECT_EQ(about().blueOne()->frame().origin, about().dotPosition(2));
}

TEST_F(AboutViewControllerTest, OnTheTabletThereAreNoDotsAndThePagerHasNoDelegate)
{
    start(DeviceClass::Tablet);
    EXPECT_EQ(about().layoutName(), "AboutView_iPad");
    EXPECT_EQ(about().blueOne(), nullptr);
    // With no delegate on the pager, scrolling moves no dots on the tablet.
    EXPECT_EQ(about().sV()->delegate(), nullptr);
}

// A second press while the screen flips in brings it in no second time.
TEST_F(AboutViewControllerTest, TheInfoButtonFlipsItInOnceAndBackGoesOutAgain)
{
    start();
    frame();
    Button* info = layer_->panel(3)->infoButton();
    // The defaults key counts how many times the about screen was opened.
    const auto shownCount = [] { return UserDefaults::standardUserDefaults()->integerForKey("aboutCount1"); };
    // While the help overlay is up, the info button does nothing.
    host_->setHelpOnDisplay(true);
    info->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_FALSE(about().isDisplayed());

    host_->setHelpOnDisplay(false);
    info->sendActionsForControlEvents(kControlEventTouchUpInside);
    info->sendActionsForControlEvents(kControlEventTouchUpInside);
    // The about view is added to the host's window, the engine is paused and the count rises once
    // for the two presses.
    EXPECT_EQ(about().view()->superview(), host_->window());
    EXPECT_TRUE(about().isDisplayed());
    EXPECT_TRUE(engineStopped());
    EXPECT_EQ(shownCount(), 1);

    // Going back removes the view and resumes the engine.
    about().backButton();
    EXPECT_EQ(about().view()->superview(), nullptr);
    EXPECT_FALSE(engineStopped());
    info->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(shownCount(), 2) << "in reach again once the screen went";
}

TEST_F(AboutViewControllerTest, HelpPlaysTheFirstRunHelpAndLeaves)
{
    start();
    layer_->showInfoView();
    about().showHelp();
    // The host is asked once to play the help, and the about screen closes with the engine running
    // again.
    EXPECT_EQ(host_->helpShown(), 1);
    EXPECT_EQ(about().view()->superview(), nullptr);
    EXPECT_FALSE(engineStopped());
}

TEST_F(AboutViewControllerTest, OnlySureOnTheRatingAlertOpensTheReviewPage)
{
    start();
    // The first alert has tag 99 and two buttons; answering 0, "No thanks", opens nothing.
    about().rateButtonPressed();
    auto* alert = dynamic_cast<AlertView*>(PresentationRegistry::shared().top());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Like this app?");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"No thanks", "Sure!"}));
    EXPECT_EQ(alert->tag(), 99);
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
    EXPECT_TRUE(openedURLs().empty());

    // The second prompt opens one URL only when its button 1 is pressed.
    about().rateButtonPressed2(true);
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationTitle(), "Please Rate Us!");
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(1));
    ASSERT_EQ(openedURLs().size(), 1u);
    // rfind from position 0 tests only the prefix.
    EXPECT_EQ(openedURLs()[0].rfind("https://", 0), 0u);
    EXPECT_NE(openedURLs()[0].find("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1047321956"
                                   "&onlyLatestVersion=false&type=Purple+Software"),
              std::string::npos);
}

TEST_F(AboutViewControllerTest, TheFlyerLeadsToTheStoreOrTheWebByPage)
{
    start();
    layer_->showInfoView();
    // On page 0 the flyer opens a store sheet for the first promoted item, with an affiliate token
    // among its parameters.
    about().flyerButton();
    auto* sheet = dynamic_cast<StoreProductViewController*>(about().presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(*sheet->parameters().at(kStoreProductParameterITunesItemIdentifier).integer(),
              AboutViewController::kPromotedItems[0]);
    EXPECT_EQ(*sheet->parameters().at(kStoreProductParameterAffiliateToken).string(), "7kRw2z");
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(about().presentedViewController(), sheet) << "the sheet says the page opened in the browser";
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"https://apps.store/app/id1047321957?at=7kRw2z"});
    // Finishing the sheet dismisses it.
    sheet->finish();
    EXPECT_EQ(about().presentedViewController(), nullptr);

    // Offset 960 is page 3; that page's flyer opens kFlyerPages[1] directly in the browser,
    // without a sheet.
    about().sV()->setContentOffset({960, 0});
    about().flyerButton();
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{"https://apps.store/app/id1047321957?at=7kRw2z",
                                                      AboutViewController::kFlyerPages[1]}));

    // The flyer page itself ("Tap to visit") does what the flyer button does.
    std::vector<Button*> pages;
    // Only the Button subviews of the pager are the pages; there are four of them.
    for (const LMRef<View>& view : about().sV()->subviews())
        if (auto* page = dynamic_cast<Button*>(view.get()))
            pages.push_back(page);
    ASSERT_EQ(pages.size(), 4u);
    // With the pager still on page 3, the last page's button opens the same page the flyer button
    // did, as a third URL.
    pages[3]->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(openedURLs().back(), AboutViewController::kFlyerPages[1]);
    EXPECT_EQ(openedURLs().size(), 3u);
}

// Without xdg-open, or with one that ends in failure (no browser took the page), the user is
// told; nothing is said before the opener answered.
TEST_F(AboutViewControllerTest, APageNoBrowserTookIsReportedToTheUser)
{
    // The opener is switched to windowed before start, so that the scene starts with it.
    URLOpener& opener = Application::sharedApplication().urlOpener();
    opener.setWindowed(true);
    start();
    layer_->showInfoView();
    // The report must come only after the run loop turns once, even though the launcher answers at
    // once; it is a single "Page Unavailable" alert with one OK button, which is then dismissed.
    const auto expectReported = [](const char* what) {
        EXPECT_EQ(PresentationRegistry::shared().count(), 0u) << what << ": reported before the answer";
        RunLoop::main()->runOnce();
        PendingPresentation* top = PresentationRegistry::shared().top();
        ASSERT_NE(top, nullptr) << what;
        EXPECT_EQ(top->presentationTitle(), "Page Unavailable") << what;
        EXPECT_EQ(top->buttonTitles(), std::vector<std::string>{"OK"}) << what;
        EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
    };
    const struct {
        const char* name;
        bool starts;
    } launchers[] = {{"no xdg-open", false}, {"xdg-open fails", true}};
    for (const auto& launcher : launchers) {
        SCOPED_TRACE(launcher.name);
        // A launcher that returns false could not start; one that starts and reports exited(false)
        // ended in failure. Both are expected to give the same report.
        opener.setLauncher([starts = launcher.starts](const std::vector<std::string>&, const URLOpener::ExitHandler& exited) {
            if (starts)
                exited(false);
            return starts;
        });
        about().rateButtonPressed();
        ASSERT_TRUE(PresentationRegistry::shared().answerTop(1));  // "Sure!"
        expectReported("the review page");
        // Page 2 makes the flyer open its web page rather than the store sheet.
        about().sV()->setContentOffset({640, 0});
        about().flyerButton();
        expectReported("the flyer's web page");
        // Each report was dismissed, so nothing is left for the next launcher.
        EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
    }

    // A page the browser took says nothing more.
    opener.setLauncher([](const std::vector<std::string>&, const URLOpener::ExitHandler& exited) {
        exited(true);
        return true;
    });
    // The pager is still on page 2, so the flyer opens a web page again; this time the browser
    // takes it and no alert follows.
    about().flyerButton();
    RunLoop::main()->runOnce();
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
}

TEST_F(AboutViewControllerTest, FeedbackOpensTheComposerAddressedToSupport)
{
    start();
    layer_->showInfoView();
    about().mailButton();
    auto* composer = dynamic_cast<MailComposeViewController*>(about().presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->message().subject, "Grafona! Feedback");
    // A plain-text message to kSupportAddress; cancelling dismisses the composer.
    EXPECT_EQ(composer->message().toRecipients, std::vector<std::string>{AboutViewController::kSupportAddress});
    EXPECT_EQ(composer->message().body, "Hi Ostrevan developers,");
    EXPECT_FALSE(composer->message().bodyIsHTML);
    composer->cancel();
    EXPECT_EQ(about().presentedViewController(), nullptr);
}

TEST_F(AboutViewControllerTest, TheOlderAboutViewOpensItsThreeURLsAndCloseTakesItAway)
{
    start();
    LMRef<AboutScreenViewController> screen = AboutScreenViewController::controller();
    ASSERT_TRUE(screen);
    ASSERT_NE(screen->view(), nullptr) << "its layout loads with every action bound";
    // The holder gives the screen's view a superview, so that Close has something to remove it
    // from.
    LMRef<View> holder = View::viewWithFrame({{0, 0}, {320, 440}});
    holder->addSubview(screen->view());

    // Pressed as the user does, by the titles the layout gives them.
    const auto press = [&](const std::string& title) {
        for (const LMRef<View>& item : screen->view()->subviews()) {
            if (auto* button = dynamic_cast<Button*>(item.get()); button && button->currentTitle() == title)
                return button->sendActionsForControlEvents(kControlEventTouchUpInside);
        }
        ADD_FAILURE() << "no button " << title;
    };
    press("E-mail support");
    press("Tell a friend");
    press("More apps");
    // The three URLs are recorded in the order the buttons were pressed: the support mail, a share
    // mail and the more-apps page.
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{
                                "mailto:support@ostrevan.com",
                                "mailto:?subject=Look%20at%20this%20cool%20app!"
                                "&body=Hi,%20I%20found%20this%20application%20and%20thought%20you%20might%20like%20it%20"
                                "https://www.ostrevan.com/grafona%20",
                                "https://www.ostrevan.com/apps",
                            }));

    // Close takes the view out of the holder, leaving the holder empty.
    press("Close");
    EXPECT_EQ(screen->view()->superview(), nullptr);
    EXPECT_TRUE(holder->subviews().empty());
}
