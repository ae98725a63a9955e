// One launch in a real window (Xvfb when no display is set): the window shows the GL view with
// the overlay button over it.

#include "LaunchFixture.h"

#include "../../platform/window/XServer.h"

#include "window/SDLDisplay.h"

namespace {

using Pixel = FrameImage::Pixel;

// A screenshot pixel at point (x, y) counted from the top-left.
Pixel at(const FrameImage& shot, int x, int y)
{
    return shot.pixel(x, shot.height - 1 - y);
}

TEST_F(LaunchFixture, WindowedLaunchShowsTheSceneUnderTheOverlayButton)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    launch(DeviceClass::Phone);
    LMRef<SDLDisplay> window = SDLDisplay::open("Grafona", {320, 480}, 1);
    if (!window)
        GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
    window->setRootWindow(delegate_->window());
    delegate_->glView()->setDisplay(window);
    runFor(0.2);
    window->update();

    const FrameImage shot = window->screenshot();
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 480);
    const Pixel black{0, 0, 0, 255};
    EXPECT_EQ(at(shot, 160, 240), black) << "the empty scene";
    EXPECT_EQ(at(shot, 40, 20), black) << "the undo button waits above the top edge";
    // The paint-exit button: 44 points square, 6 points from the right edge, at the top.
    Button* exit = delegate_->viewController()->paintExitButton();
    EXPECT_EQ(exit->frame(), (Rect{{270, 0}, {44, 44}}));
    int drawn = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 270; x < 314; ++x)
            drawn += at(shot, x, y) != black;
    EXPECT_GT(drawn, 44 * 44 / 4);
    for (int y = 0; y < 44; ++y)
        EXPECT_EQ(at(shot, 316, y), black) << y;
    // The window's views hold the GL layer, whose display holds them.
    window->setRootWindow(nullptr);
}

} // namespace
