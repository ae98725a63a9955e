// The process's handler of X protocol errors: a refused request is logged and the process goes
// on; a watch takes the errors of its own requests instead.

#include "XServer.h"

#include "window/XErrors.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <X11/Xlib.h>

namespace {

class XErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string& why = XServer::unavailableReason(); !why.empty())
            GTEST_SKIP() << why;
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        // Never mapped: the server refuses to give it the focus (BadMatch).
        unmapped_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
        installXErrorHandler();
    }

    void TearDown() override
    {
        if (!display_)
            return;
        XSetErrorHandler(nullptr);  // Xlib's own again
        XCloseDisplay(display_);
    }

    void focusTheUnmappedWindow() { XSetInputFocus(display_, unmapped_, RevertToNone, CurrentTime); }

    Display* display_ = nullptr;
    Window unmapped_ = 0;
};

TEST_F(XErrorsTest, ARefusedRequestIsLoggedAndTheProcessGoesOn)
{
    CaptureLog log;
    focusTheUnmappedWindow();
    XSync(display_, False);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", unmapped_);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "X: the X server refused request 42 (X_SetInputFocus) with BadMatch (invalid parameter "
                              "attributes) (error 8) about resource " + std::string(resource) + "; the program carries on");
    // The connection still serves.
    XWindowAttributes attributes{};
    EXPECT_TRUE(XGetWindowAttributes(display_, unmapped_, &attributes));
}

TEST_F(XErrorsTest, AWatchTakesTheErrorsOfTheRequestsSentWhileItLasts)
{
    CaptureLog log;
    {
        const XErrorWatch watch(display_);
        focusTheUnmappedWindow();
        XSync(display_, False);
        EXPECT_TRUE(watch.caught());
    }
    EXPECT_TRUE(log.lines().empty());
    // A request sent before the watch was made is not its own, even when its error is read later.
    focusTheUnmappedWindow();
    {
        const XErrorWatch watch(display_);
        XSync(display_, False);
        EXPECT_FALSE(watch.caught());
    }
    EXPECT_EQ(log.lines().size(), 1u);
    // Nor one on another connection.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    {
        const XErrorWatch watch(display_);
        XSetInputFocus(other, unmapped_, RevertToNone, CurrentTime);
        XSync(other, False);
        EXPECT_FALSE(watch.caught());
    }
    XCloseDisplay(other);
    EXPECT_EQ(log.lines().size(), 2u);
}

} // namespace
