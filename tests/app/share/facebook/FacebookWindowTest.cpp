// The screen in a real window (Xvfb when no display is set), signed in on the scripted client:
// the picture to upload over the screen's blue, the bar above, the upload button below.
// GRAFONA_SCREENSHOT names a PNG file to keep the screenshot in.

#include "ScreenFixture.h"

#include "../../../platform/window/XServer.h"

#include "foundation/RunLoop.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <cstdlib>

namespace {

using Pixel = FrameImage::Pixel;

// A screenshot pixel at point (x, y) counted from the top-left.
Pixel at(const FrameImage& shot, int x, int y)
{
    return shot.pixel(x, shot.height - 1 - y);
}

TEST_F(ScreenFixture, TheSignedInScreenShowsThePictureToUploadInAWindow)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    LMRef<SDLDisplay> display = SDLDisplay::open("facebook", {320, 480}, 1);
    if (!display)
        GTEST_SKIP() << "no window on display " << std::getenv("DISPLAY");
    LMRef<Window> window = Window::windowWithFrame({PointZero, {320, 480}});
    LMRef<ViewController> root = ViewController::viewController();
    window->setRootViewController(root.get());
    window->makeKeyAndVisible();
    display->setRootWindow(window.get());
    root->presentViewController(&open(), false);
    client_->logIn();
    RunLoop::main()->runOnce();
    window->layoutIfNeeded();
    display->update();

    const FrameImage shot = display->screenshot();
    if (const char* path = std::getenv("GRAFONA_SCREENSHOT")) {
        EXPECT_TRUE(shot.writePNG(path));
    }
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 480);
    const Pixel red{220, 0, 0, 255};
    EXPECT_EQ(at(shot, 160, 215), red) << "the preview, centred";
    EXPECT_EQ(at(shot, 60, 60), red) << "213 x 320 points from (53, 55)";
    EXPECT_NE(at(shot, 50, 215), red);
    const Pixel blue = at(shot, 20, 200);
    EXPECT_GT(blue.b, blue.r + 60) << "the screen's background";
    const Pixel bar = at(shot, 120, 40);
    EXPECT_GT(bar.r, 240) << "the bar";
    EXPECT_EQ(at(shot, 64, 418), (Pixel{255, 255, 255, 255})) << "the upload button";
    display->setRootWindow(nullptr);
}

} // namespace
