// The demo host of the framework's prompt screens: each one opened once in a real window, as a
// host would open it, with a screenshot (written to the test's temporary folder) whose pixels
// show the dialog over the dimmed host.

#include "../FrameworkTestEnvironment.h"
#include "FrameworkScreens.h"
#include "prompts/GDPRPromptViewController.h"
#include "prompts/ParentalGateViewController.h"
#include "prompts/PromptBackdrop.h"
#include "promo/BrasslaneAdvertViewController.h"

#include "../../platform/window/XServer.h"

#include "app/Application.h"
#include "ui/Button.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <functional>
#include <string>

// The leak checker is off for this whole program, as for the platform's window tests: with the
// display's threads alive at exit its tracer crashes now and then.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif
#endif

namespace {

using Pixel = FrameImage::Pixel;

constexpr int kScale = 2;
constexpr Size kCanvas{320, 480};

void click(Point at)
{
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    ASSERT_NE(push, nullptr);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = static_cast<int>(at.x * kScale);
        event.button.y = static_cast<int>(at.y * kScale);
        ASSERT_EQ(push(&event), 1);
    }
}

// A screenshot pixel at canvas point (x, y) from the top-left.
Pixel at(const FrameImage& shot, double x, double y)
{
    return shot.pixel(static_cast<int>(x * kScale), shot.height - 1 - static_cast<int>(y * kScale));
}

// The host: a white root screen in a window; the screens come from the framework's storyboards.
class PromptScreensWindowTest : public FrameworkTest {
protected:
    class HostDelegate : public ApplicationDelegate {};

    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("prompts", kCanvas, kScale);
        if (!display_)
            GTEST_SKIP() << "no window on display " << std::getenv("DISPLAY");
        Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate));
        root_->view()->setBackgroundColor(Color::white());
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
        display_->setRootWindow(window_.get());
        PlovioManager::shared()->setup();
    }
    void TearDown() override { PromptBackdrop::purge(); }

    // Lets the presentation and the backdrop's fade end, then shows the window.
    FrameImage settle(const char* name)
    {
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + ViewController::kTransitionDuration + 0.1);
        window_->layoutIfNeeded();
        display_->update();
        FrameImage shot = display_->screenshot();
        EXPECT_TRUE(shot.writePNG(::testing::TempDir() + "grafona_" + name + ".png"));
        return shot;
    }

    // Checks the dialog's paper at `inside` and the host dimmed to `dimmed` (of white) at `outside`.
    static void expectDialogOverDimmedHost(const FrameImage& shot, Point inside, Point outside, uint8_t dimmed)
    {
        EXPECT_EQ(at(shot, inside.x, inside.y), (Pixel{250, 247, 240, 255}));
        const Pixel host = at(shot, outside.x, outside.y);
        EXPECT_NEAR(host.r, dimmed, 2);
        EXPECT_EQ(host.r, host.b) << "a grey: white under black";
    }

    LMRef<SDLDisplay> display_;
    LMRef<Window> window_ = Window::windowWithFrame({PointZero, kCanvas});
    LMRef<ViewController> root_ = ViewController::viewController();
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
