// The two Twitter screens opened once in a real window (Xvfb when no display is set), as a host
// would show them: the sign-in form in its navigation controller, then the compose screen.
// GRAFONA_SCREENSHOT_DIR, when set, keeps the two screenshots there to look at.
#include "TwitterFixture.h"

#include "../../../platform/window/SyntheticInput.h"
#include "../../../platform/window/XServer.h"

#include "share/twitter/TwitterViewController.h"

#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <cstdlib>

namespace {

using Pixel = FrameImage::Pixel;

constexpr Size kCanvas{320, 480};
constexpr Pixel kTint{51, 204, 255, 255};  // 0.2, 0.8, 1.0
constexpr Pixel kPicture{200, 60, 40, 255};
constexpr Pixel kBackground{240, 240, 245, 255};

// A screenshot pixel at point (x, y) counted from the top-left.
Pixel at(const FrameImage& shot, int x, int y)
{
    return shot.pixel(x, shot.height - 1 - y);
}

void keep(const FrameImage& shot, const char* name)
{
    if (const char* folder = std::getenv("GRAFONA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.writePNG(std::string(folder) + "/" + name));
    }
}

class TwitterWindowTest : public TwitterFixture {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("Twitter", kCanvas, 1);
        if (!display_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 320 * 480; ++i)
            pixels.insert(pixels.end(), {kPicture.r, kPicture.g, kPicture.b, 255});
        parent_.snapshot = Image::imageWithPixels(320, 480, 8, 32, 320 * 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                  std::move(pixels));
        form_ = TwitterViewController::twitterViewController(&parent_, {});
        navigation_ = NavigationController::navigationControllerWithRootViewController(form_.get());
        window_ = Window::windowWithFrame({PointZero, kCanvas});
        window_->setRootViewController(navigation_.get());
        window_->makeKeyAndVisible();
        display_->setRootWindow(window_.get());
    }

    FrameImage show()
    {
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.5);
        window_->layoutIfNeeded();
        display_->update();
        return display_->screenshot();
    }

    RecordingParent parent_;
    LMRef<SDLDisplay> display_;
    LMRef<TwitterViewController> form_;
    LMRef<NavigationController> navigation_;
    LMRef<Window> window_;
};

TEST_F(TwitterWindowTest, SignInThenComposeShowInAWindow)
{
    const FrameImage signIn = show();
    keep(signIn, "twitter-sign-in.png");
    ASSERT_EQ(signIn.width, 320);
    EXPECT_EQ(at(signIn, 300, 8), kTint) << "the tinted navigation bar";
    EXPECT_EQ(at(signIn, 15, 228), kTint) << "the sign-in button";
    EXPECT_EQ(at(signIn, 5, 300), kBackground);
    EXPECT_EQ(at(signIn, 295, 135), (Pixel{255, 255, 255, 255})) << "the first row's cell, right of its subtitle";

    form_->username()->setText("ada");
    form_->password()->setText("pw");
    form_->loginButtonPressed();
    const FrameImage compose = show();
    keep(compose, "twitter-compose.png");
    EXPECT_EQ(at(compose, 160, 300), kPicture) << "the canvas's picture, centred";
    EXPECT_EQ(at(compose, 60, 300), kBackground) << "left of the 178-point-wide picture";
    EXPECT_EQ(at(compose, 30, 440), kTint) << "the tweet button";
    EXPECT_EQ(at(compose, 200, 60), (Pixel{255, 255, 255, 255})) << "the message box";
}

// Escape chooses the navigation bar's Cancel, as a click on it does; not while the bar is hidden.
TEST_F(TwitterWindowTest, EscapeCancelsTheSignInFormThroughItsBarsCancel)
{
    show();
    navigation_->setNavigationBarHidden(true);
    synthetic::pressKey(SDLK_ESCAPE);
    display_->update();
    EXPECT_EQ(parent_.dismissals, 0);

    navigation_->setNavigationBarHidden(false);
    synthetic::pressKey(SDLK_ESCAPE);
    display_->update();
    EXPECT_EQ(parent_.dismissals, 1);
}

} // namespace
