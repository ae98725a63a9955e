/*
 * Checks the vote-help prompt under two device classes and when shown through the facade. Loaded
 * from its storyboard, the prompt must get a centre offset and scale for the current device. It
 * must also sit over a backdrop that is the first subview of its own view. Shown through the
 * facade, it must fade the backdrop in, log each button press and open the two policy pages in
 * press order. It must dismiss itself when OK is pressed.
 */
#include "../PromptScreenTest.h"

#include "prompts/VoteHelpPromptViewController.h"

#include "foundation/DeviceProfile.h"

namespace {

class VoteHelpPromptTest : public PromptScreenTest {
protected:
    // Tests switch the current device profile, so the destructor resets it and the device class
    // set by one test does not carry into later ones.
    ~VoteHelpPromptTest() override { DeviceProfile::resetCurrent(); }

    // Loads a fresh controller from the storyboard scene on each call, so each loop pass gets a
    // layout made under the device profile set just before it.
    static LMRef<VoteHelpPromptViewController> prompt()
    {
        return scene<VoteHelpPromptViewController>("VoteHelpStoryboard", "QVVoteHelpPromptVC");
    }
};

TEST_F(VoteHelpPromptTest, TheDialogSitsByDeviceOverItsOwnBackdrop)
{
    struct Case {
        DeviceClass device;
        double constant;
        double scale;
    };
    // A phone expects a centre offset of 60 and no scaling; a tablet expects 80 and a uniform 1.2
    // scale of the whole prompt view.
    for (const Case& c : {Case{DeviceClass::Phone, 60, 1}, Case{DeviceClass::Tablet, 80, 1.2}}) {
        DeviceProfile::setCurrent(DeviceProfile::forClass(c.device));
        LMRef<VoteHelpPromptViewController> help = prompt();
        ASSERT_TRUE(help);
        ASSERT_NE(help->view(), nullptr);
        EXPECT_DOUBLE_EQ(help->dialogCenterLayoutConstraint()->constant(), c.constant);
        EXPECT_EQ(help->view()->transform(), AffineTransformMakeScale(c.scale, c.scale));
        // Behind the dialog, inside the prompt's own view.
        View* backdrop = PromptBackdrop::current(PromptKind::VoteHelp);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(help->view()->subviews().front().get(), backdrop);
        EXPECT_EQ(help->dialogView()->superview(), help->view());
    }
}

TEST_F(VoteHelpPromptTest, TheFacadeShowsItAndAcceptClosesIt)
{
    PlovioManager::shared()->showVoteHelpPrompt();
    auto* help = dynamic_cast<VoteHelpPromptViewController*>(root_->presentedViewController());
    ASSERT_NE(help, nullptr);
    // Advances the test clock 0.9 seconds, long enough for the backdrop's fade-in to reach its
    // final alpha of 0.45.
    advance(0.9);
    EXPECT_DOUBLE_EQ(PromptBackdrop::current(PromptKind::VoteHelp)->presentedAlpha(), 0.45);

    // Privacy and Terms only open a page and log an event, and the prompt stays up; OK dismisses
    // it once one transition duration has passed.
    press(*help, "Privacy");
    press(*help, "Terms");
    press(*help, "OK");
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_TRUE(PromptBackdrop::current(PromptKind::VoteHelp)->isHidden());
    EXPECT_EQ(analyticsEvents(),
              (std::vector<std::string>{"GDPRprivacyButtonPressed", "GDPRtermsButtonPressed", "acceptButtonPressed"}));
    const std::vector<std::string>& opened = Application::sharedApplication().urlOpener().openedURLs();
    // Only the two policy buttons open addresses, in the order they were pressed, and OK opens
    // none.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://www.ostrevan.net/plovio_privacy.php");
    EXPECT_EQ(opened[1], "https://www.ostrevan.net/plovio_terms.php");
}

}  // namespace
