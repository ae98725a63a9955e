#pragma once
// The demo host of the framework's screens: a white root screen in a real window (under the
// test's own Xvfb when no display is set), the framework set up for it, and helpers that click
// through the window and take screenshots (written to the test's temporary folder).

#include "../FrameworkTestEnvironment.h"
#include "TestSupport.h"
#include "prompts/PromptBackdrop.h"

#include "../../platform/window/XServer.h"

#include "app/Application.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <string>

using Pixel = FrameImage::Pixel;

inline constexpr int kScale = 2;
inline constexpr Size kCanvas{320, 480};

// A click of the left button at canvas point `at`, through the window's event queue.
inline void click(Point at)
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
inline Pixel at(const FrameImage& shot, double x, double y)
{
    return shot.pixel(static_cast<int>(x * kScale), shot.height - 1 - static_cast<int>(y * kScale));
}

class DemoHostTest : public FrameworkTest {
protected:
    class HostDelegate : public ApplicationDelegate {};

    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("framework", kCanvas, kScale);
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

    // Lets transitions and fades of up to `seconds` end, then shows the window and keeps its picture.
    FrameImage settle(const char* name, double seconds = ViewController::kTransitionDuration)
    {
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + seconds + 0.1);
        window_->layoutIfNeeded();
        display_->update();
        FrameImage shot = display_->screenshot();
        EXPECT_TRUE(shot.writePNG(uniqueTempPath(std::string("grafona_") + name) + ".png"));
        return shot;
    }

    LMRef<SDLDisplay> display_;
    LMRef<Window> window_ = Window::windowWithFrame({PointZero, kCanvas});
    LMRef<ViewController> root_ = ViewController::viewController();
};
