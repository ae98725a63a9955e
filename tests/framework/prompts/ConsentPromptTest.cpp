/*
 * Checks the two screens that record consent. The consent prompt and the parental gate share an
 * accept that stores kGDPRAccepted at once but posts GDPRAcceptedNotification only after the
 * dismissal transition. Both screens open the privacy and terms pages over HTTPS. The fixture
 * builds each screen from its storyboard scene. storedAcceptance reloads the standard user
 * defaults from the data folder, so a value held only in memory would not count.
 */
#include "../PromptScreenTest.h"

#include "prompts/GDPRPromptViewController.h"
#include "prompts/ParentalGateViewController.h"

#include "TestSupport.h"

#include <string>

namespace {

class ConsentPromptTest : public PromptScreenTest {
protected:
    LMRef<GDPRPromptViewController> prompt()
    {
        return scene<GDPRPromptViewController>(GDPRPromptViewController::kStoryboardName,
                                               GDPRPromptViewController::kSceneIdentifier);
    }
    LMRef<ParentalGateViewController> gate()
    {
        return scene<ParentalGateViewController>(ParentalGateViewController::kStoryboardName,
                                                 ParentalGateViewController::kSceneIdentifier);
    }

    // The acceptance as a new process reads it from the user's data folder.
    bool storedAcceptance()
    {
        UserDefaults::resetStandardUserDefaults(data().path());
        return UserDefaults::standardUserDefaults()->boolForKey("kGDPRAccepted");
    }
};

TEST_F(ConsentPromptTest, AcceptRecordsTheChoiceAndAnnouncesItOnceThePromptIsGone)
{
    LMRef<GDPRPromptViewController> screen = prompt();
    ASSERT_TRUE(screen);
    present(*screen);
    View* backdrop = PromptBackdrop::current(PromptKind::Consent);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->superview(), root_->view());
    // The check runs when the notification posts: by then the prompt is off the screen and its
    // backdrop is hidden.
    countPosts("GDPRAcceptedNotification", [&] {
        EXPECT_EQ(screen->view()->superview(), nullptr) << "the prompt is still on the screen";
        EXPECT_TRUE(backdrop->isHidden());
    });
    CaptureLog log;
    // Storing, analytics and logging all happen on the press, before any time passes.
    press(*screen, "Accept");
    EXPECT_TRUE(storedAcceptance());
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"acceptButtonPressed"});
    EXPECT_TRUE(log.contains("GDPRacceptButtonPressed"));
    // One hundredth short of the transition nothing has posted; the last hundredth brings exactly
    // one post.
    advance(ViewController::kTransitionDuration - 0.01);
    EXPECT_EQ(posts_, 0);
    advance(0.01);
    EXPECT_EQ(posts_, 1);
    // A second accept announces it again; the choice stays.
    screen->acceptButtonPressed();
    // Runs the queued work from the press before the clock moves, so the transition's timer exists
    // to be reached.
    RunLoop::main()->runUntilIdle();
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(posts_, 2);
    EXPECT_TRUE(storedAcceptance());
}

TEST_F(ConsentPromptTest, TheGatesAcceptIsTheSame)
{
    LMRef<ParentalGateViewController> screen = gate();
    ASSERT_TRUE(screen);
    present(*screen);
    // For the gate, the root has no presented screen by the time the notification posts.
    countPosts("GDPRAcceptedNotification", [&] { EXPECT_EQ(root_->presentedViewController(), nullptr); });
    screen->acceptButtonPressed();
    EXPECT_TRUE(storedAcceptance());
    // The choice is stored at once, while the post waits for the transition.
    EXPECT_EQ(posts_, 0);
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(posts_, 1);
}

TEST_F(ConsentPromptTest, TheLinksOpenTheMakersPagesOverHTTPS)
{
    struct Case {
        const char* link;
        const char* event;
        const char* logged;
        const char* page;
    };
    const Case links[] = {
        {"Privacy", "GDPRprivacyButtonPressed", "privacyButtonPressed", "/plovio_privacy.php"},
        {"Terms", "GDPRtermsButtonPressed", "termsButtonPressed", "/plovio_terms.php"},
    };
    // The screens are not presented; the link presses work on the storyboard instances directly.
    const LMRef<ViewController> screens[] = {LMRef<ViewController>(prompt()), LMRef<ViewController>(gate())};
    const char* names[] = {"GDPRPromptViewController", "ParentalGateViewController"};
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_TRUE(screens[s]);
        for (const Case& c : links) {
            SCOPED_TRACE(std::string(names[s]) + " " + c.link);
            // Resetting and re-enabling collection for each link means analyticsEvents holds only
            // this press.
            EventSink::analytics().reset();
            EventSink::analytics().setCollectionEnabled(true);
            CaptureLog log;
            press(*screens[s], c.link);
            EXPECT_EQ(analyticsEvents(), std::vector<std::string>{c.event});
            EXPECT_TRUE(log.contains(std::string(names[s]) + " - " + c.logged));
            ASSERT_FALSE(Application::sharedApplication().urlOpener().openedURLs().empty());
            // Each page is the same HTTPS host with the case's path appended.
            EXPECT_EQ(Application::sharedApplication().urlOpener().openedURLs().back(),
                      std::string("https://www.ostrevan.net") + c.page);
        }
    }
}

}  // namespace
