// The demo host opens the floating widget, the side menu and the vote help prompt as a user
// meets them: the tab on the host's intro screen, a click on it for the side menu, a send with
// no answers for the help prompt; each with a screenshot.

#include "DemoHost.h"

#include "menu/SideMenuViewController.h"
#include "prompts/VoteHelpPromptViewController.h"
#include "widget/PlovioWidgetViewController.h"

#include "ui/NavigationController.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

class MenuScreensWindowTest : public DemoHostTest {
protected:
    void SetUp() override
    {
        DemoHostTest::SetUp();
        if (IsSkipped())
            return;
        // Three days and a bit from now.
        const double launch = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() +
                              3 * 86400 + 3723;
        writeHostBundle({{"qvwidget_launch_app", "tintaro"},
                         {"qvwidget_is_enabled", "true"},
                         {"qvwidget_next_app_launch_timestamp", std::to_string(launch)},
                         {"qvwidget_vote_items", "More brushes?,A dark paper?,Colour pencils?"}});
        forgetFramework();
        PlovioManager::shared()->setup();
    }

    // How far `pixel` is from `colour` (0 to 255).
    static int distance(const Pixel& pixel, const Pixel& colour)
    {
        return std::max({std::abs(pixel.r - colour.r), std::abs(pixel.g - colour.g), std::abs(pixel.b - colour.b)});
    }
};

TEST_F(MenuScreensWindowTest, WidgetSideMenuAndVoteHelp)
{
    PlovioManager& manager = *PlovioManager::shared();
    manager.addWidget();
    manager.didEnterIntroScene();
    const FrameImage widget = settle("widget", PlovioWidgetViewController::kFadeInDuration);
    // The tab at mid-height on the left edge, the host's white beside it.
    EXPECT_LT(distance(at(widget, 3, 240 + 30), {18, 26, 50, 255}), 40) << "the tab's body";
    EXPECT_GT(at(widget, 30, 240 - 20).r, 150) << "the icon's warm top";
    EXPECT_EQ(at(widget, 120, 240), (Pixel{255, 255, 255, 255}));

    click({36, 240});
    display_->update();
    auto* navigation = dynamic_cast<NavigationController*>(root_->presentedViewController());
    ASSERT_NE(navigation, nullptr) << "the tab opens the side menu";
    auto* menu = dynamic_cast<SideMenuViewController*>(navigation->topViewController());
    ASSERT_NE(menu, nullptr);
    const FrameImage sideMenu = settle("side_menu");
    EXPECT_EQ(menu->voteItems()[0].label->text(), "More brushes?");
    EXPECT_LT(distance(at(sideMenu, 140, 470), {28, 38, 66, 255}), 3) << "the menu's panel";
    EXPECT_NEAR(at(sideMenu, 300, 240).r, 166, 3) << "the host, dimmed, beside the panel";

    click({140, 326});  // "Send votes" with nothing answered
    display_->update();
    auto* help = dynamic_cast<VoteHelpPromptViewController*>(menu->presentedViewController());
    ASSERT_NE(help, nullptr) << "an unanswered poll opens the help prompt";
    const FrameImage prompt = settle("vote_help", 0.9);
    EXPECT_EQ(at(prompt, 40, 150), (Pixel{250, 247, 240, 255})) << "the dialog's paper";
    EXPECT_LT(at(prompt, 300, 20).r, 110) << "the menu and host under the dimmed backdrop";
}

}  // namespace
