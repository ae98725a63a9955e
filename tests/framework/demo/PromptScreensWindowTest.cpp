// The demo host opens the framework's prompt screens: each one once in a real window, as a host
// would open it, with a screenshot whose pixels show the dialog over the dimmed host.

#include "DemoHost.h"

#include "FrameworkScreens.h"
#include "prompts/GDPRPromptViewController.h"
#include "prompts/ParentalGateViewController.h"
#include "promo/BrasslaneAdvertViewController.h"

#include "ui/Button.h"


namespace {

class PromptScreensWindowTest : public DemoHostTest {
protected:
    // Checks the dialog's paper at `inside` and the host dimmed to `dimmed` (of white) at `outside`.
    static void expectDialogOverDimmedHost(const FrameImage& shot, Point inside, Point outside, uint8_t dimmed)
    {
        EXPECT_EQ(at(shot, inside.x, inside.y), (Pixel{250, 247, 240, 255}));
        const Pixel host = at(shot, outside.x, outside.y);
        EXPECT_NEAR(host.r, dimmed, 2);
        EXPECT_EQ(host.r, host.b) << "a grey: white under black";
    }
};

TEST_F(PromptScreensWindowTest, ParentalGate)
{
    PlovioManager::shared()->showParentalGate();
    auto* gate = dynamic_cast<ParentalGateViewController*>(root_->presentedViewController());
    ASSERT_NE(gate, nullptr);
    settle("parental_gate");
    // A key of the real keypad, clicked through the window, shows in the first position.
    click({30 + 100 + 30, 50 + 122 + 20});
    display_->update();
    EXPECT_EQ(gate->entry().position(0), "2");
    const FrameImage shot = settle("parental_gate");
    expectDialogOverDimmedHost(shot, {40, 390}, {10, 10}, 140);
    EXPECT_NE(at(shot, 30 + 46 + 18, 50 + 68 + 21), at(shot, 30 + 46 + 3, 50 + 68 + 3)) << "the digit's ink";
}

TEST_F(PromptScreensWindowTest, ConsentPrompt)
{
    LMRef<ViewController> prompt = instantiateFrameworkScene(GDPRPromptViewController::kStoryboardName,
                                                             GDPRPromptViewController::kSceneIdentifier);
    ASSERT_TRUE(prompt);
    root_->presentViewController(prompt.get(), true);
    const FrameImage shot = settle("consent");
    expectDialogOverDimmedHost(shot, {40, 130}, {10, 10}, 140);
}

TEST_F(PromptScreensWindowTest, Advert)
{
    LMRef<ViewController> advert = instantiateFrameworkScene(BrasslaneAdvertViewController::kStoryboardName,
                                                             BrasslaneAdvertViewController::kSceneIdentifier);
    ASSERT_TRUE(advert);
    root_->presentViewController(advert.get(), true);
    const FrameImage shot = settle("advert");
    expectDialogOverDimmedHost(shot, {40, 120}, {10, 10}, 115);
    EXPECT_NE(at(shot, 160, 110 + 55), (Pixel{250, 247, 240, 255})) << "the title's text";
}

}  // namespace
