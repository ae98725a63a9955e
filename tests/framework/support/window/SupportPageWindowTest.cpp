/*
 * Shows the support page in a real SDL window and checks its pixels. The host is a black screen on
 * a stack whose bar is hidden. Once the page is pushed and the transition has run, a white page
 * must cover it and the stack's blue bar must show at the top. Set-up skips the test when there is
 * no X server or no window, and the screenshot is saved to the file named by an environment
 * variable when one is set.
 */
#include "../../FrameworkTestEnvironment.h"
#include "../../../platform/window/XServer.h"

#include "foundation/DeviceProfile.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <cstdlib>


namespace {

using Pixel = FrameImage::Pixel;

// Read once, at static initialisation, from the device profile current at that point; the window,
// the display and the pixel probes all use this size.
const Size kCanvas = DeviceProfile::current().screenBounds().size;

Pixel at(const FrameImage& shot, double x, double y)
{
    // The image's rows are indexed from the bottom, so y is flipped to count from the top;
    // coordinates are cut to whole pixels.
    return shot.pixel(static_cast<int>(x), shot.height - 1 - static_cast<int>(y));
}

class HostDelegate : public ApplicationDelegate {};

// A host whose screen sits on a navigation stack with its bar hidden, shown in a real window.
class SupportPageWindowTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("support page", kCanvas, 1);
        if (!display_)
            GTEST_SKIP() << "no window on display " << std::getenv("DISPLAY");
        Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate));
        host_ = ViewController::viewController();
        host_->view()->setBackgroundColor(Color::black());
        navigation_ = NavigationController::navigationControllerWithRootViewController(host_.get());
        navigation_->setNavigationBarHidden(true);
        // A pure blue tint; the probe checks blue 255 and red 0 to tell the bar from the white
        // page and the black host.
        navigation_->setNavigationBarTintColor(kBarBlue);
        window_ = Window::windowWithFrame({PointZero, kCanvas});
        window_->setRootViewController(navigation_.get());
        window_->makeKeyAndVisible();
        display_->setRootWindow(window_.get());
        display_->update();
    }

    static constexpr Pixel kBlack{0, 0, 0, 255};
    static constexpr Pixel kWhite{255, 255, 255, 255};
    static constexpr Color kBarBlue{0, 0, 1, 1};

    LMRef<SDLDisplay> display_;
    LMRef<Window> window_;
    LMRef<ViewController> host_;
    LMRef<NavigationController> navigation_;
};

TEST_F(SupportPageWindowTest, ThePushedPageCoversTheHostUnderItsStacksBar)
{
    const Point middle{kCanvas.width / 2, kCanvas.height / 2};
    // Ten points from the top falls inside the bar once it is shown.
    const Point bar{kCanvas.width / 2, 10};
    EXPECT_EQ(at(display_->screenshot(), middle.x, middle.y), kBlack) << "the host's screen";

    PlovioManager::shared()->showSupportWebViewWithParentVCWithParentVC(host_.get());
    // Runs the loop a tenth of a second past the push transition so the final frame is drawn
    // before the screenshot.
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + ViewController::kTransitionDuration + 0.1);
    const FrameImage shot = display_->screenshot();
    if (const char* path = std::getenv("GRAFONA_SCREENSHOT")) {
        EXPECT_TRUE(shot.writePNG(path));
    }
    EXPECT_EQ(at(shot, middle.x, middle.y), kWhite) << "the blank page";
    // Five points above the bottom edge checks that the page reaches the lower edge too.
    EXPECT_EQ(at(shot, middle.x, kCanvas.height - 5), kWhite);
    const Pixel top = at(shot, bar.x, bar.y);
    EXPECT_EQ(top.b, 255) << "the stack's bar is shown";
    EXPECT_EQ(top.r, 0);
}

} // namespace
