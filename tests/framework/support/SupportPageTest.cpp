/*
 * Tests the support page: its facade buttons, pushing it onto a navigation stack, and the status
 * its web view shows. Each of the three facade buttons must open one exact https address and log
 * one line. The support screen must be pushed onto its parent's navigation stack with a
 * full-screen web view. With no stack nothing may appear. The web view passes its address to the
 * application's URL opener and sets its status text from the opener's answer, which arrives
 * through the main run loop.
 */
#include "../FrameworkTestEnvironment.h"

#include "support/SupportViewController.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"
#include "ui/NavigationController.h"
#include "ui/WebView.h"

namespace {

using SupportPageTest = FrameworkTest;

// Returns the first direct subview of the screen's view that is a WebView, or null; nested views
// are not searched.
WebView* webViewOf(ViewController& screen)
{
    for (const LMRef<View>& subview : screen.view()->subviews()) {
        if (auto* web = dynamic_cast<WebView*>(subview.get()))
            return web;
    }
    return nullptr;
}

TEST_F(SupportPageTest, EachPageOpensItsExactHttpsAddressAndLogsItsLine)
{
    struct Case {
        void (*press)();
        const char* url;
        const char* line;
    };
    // Two presses are static members; the support press needs the shared instance, so it is
    // wrapped in a lambda without captures, which still converts to the plain function pointer the
    // struct holds.
    const Case cases[] = {
        {&PlovioManager::termsButtonPressed, "https://www.ostrevan.net/plovio_terms.php", "termsButtonPressed"},
        {&PlovioManager::privacyButtonPressed, "https://www.ostrevan.net/plovio_privacy.php", "privacyButtonPressed"},
        {[] { PlovioManager::shared()->supportButtonPressed(); }, "https://www.ostrevan.net/plovio_support.php",
         "supportButtonPressed"},
    };
    // Makes the shared manager before the loop, so that creating it does not happen inside the
    // first case's reset and captured log.
    PlovioManager::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Resets the application so each case's opener starts with no opened addresses and the
        // equality check sees exactly one.
        ApplicationDriver::reset();
        CaptureLog log;
        c.press();
        EXPECT_EQ(Application::sharedApplication().urlOpener().openedURLs(), std::vector<std::string>{c.url});
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(SupportPageTest, ThePageIsPushedOntoTheParentsStackAndLoadsOverHttps)
{
    LMRef<ViewController> parent = ViewController::viewController();
    LMRef<NavigationController> navigation = NavigationController::navigationControllerWithRootViewController(parent.get());
    // The bar starts hidden so the later check shows that pushing the page turns it back on.
    navigation->setNavigationBarHidden(true);
    ASSERT_NE(navigation->view(), nullptr);

    PlovioManager::shared()->showSupportWebViewWithParentVCWithParentVC(parent.get());
    // Two controllers, the root and the page, prove exactly one screen was pushed.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    ViewController* top = navigation->topViewController();
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the page shows its stack's bar";

    WebView* web = webViewOf(*top);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->frame(), DeviceProfile::current().screenBounds());
    EXPECT_EQ(web->requestedURL().rfind("https://", 0), 0u);
    EXPECT_EQ(web->requestedURL(), SupportViewController::kPageURL);
    // Requests use a 60-second timeout, and the pushed screen itself must be the web view's
    // delegate.
    EXPECT_DOUBLE_EQ(web->timeoutInterval(), 60);
    EXPECT_EQ(web->delegate(), dynamic_cast<WebViewDelegate*>(top));
    // Drains queued work, such as the opener's answer, before the test's objects are released.
    RunLoop::main()->runUntilIdle();
}

TEST_F(SupportPageTest, WithoutANavigationControllerNothingIsShown)
{
    LMRef<ViewController> parent = ViewController::viewController();
    ASSERT_NE(parent->view(), nullptr);
    // A parent without a navigation controller and a null parent must both be ignored: nothing is
    // presented, added as a child or added as a subview.
    PlovioManager::shared()->showSupportWebViewWithParentVCWithParentVC(parent.get());
    PlovioManager::shared()->showSupportWebViewWithParentVCWithParentVC(nullptr);
    EXPECT_EQ(parent->presentedViewController(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_TRUE(parent->view()->subviews().empty());
}

TEST_F(SupportPageTest, AScreenOutsideAStackStillLoadsItsPage)
{
    // Made directly and never pushed, the screen still starts its load when it is created.
    LMRef<SupportViewController> screen = SupportViewController::supportViewController();
    WebView* web = webViewOf(*screen);
    ASSERT_NE(web, nullptr);
    // isLoading is already false while the answer is pending; the pending state shows only in the
    // status text.
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->requestedURL(), SupportViewController::kPageURL);
    EXPECT_FALSE(web->openedOutside()) << "before the opener answered";
    EXPECT_EQ(web->statusText(), WebView::kOpeningText);
    // The opener answers through the main run loop, so the outcome shows only after the loop runs.
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(web->openedOutside());
    EXPECT_EQ(web->statusText(), WebView::kOpenedText);
    EXPECT_EQ(Application::sharedApplication().urlOpener().openedURLs(),
              std::vector<std::string>{SupportViewController::kPageURL});
}

// Loaded again before the opener answered: the view says how the last load went, though the
// first load's answer comes after it.
TEST_F(SupportPageTest, OnlyTheLastLoadsAnswerShows)
{
    LMRef<SupportViewController> screen = SupportViewController::supportViewController();
    WebView* web = webViewOf(*screen);
    ASSERT_NE(web, nullptr);
    RunLoop::main()->runUntilIdle();
    URLOpener& opener = Application::sharedApplication().urlOpener();
    // Windowed mode with a custom launcher keeps each launch's exit handler instead of launching
    // anything, so the test decides when and how each load is answered.
    opener.setWindowed(true);
    std::vector<URLOpener::ExitHandler> running;
    opener.setLauncher([&](const std::vector<std::string>&, URLOpener::ExitHandler exited) {
        running.push_back(std::move(exited));
        return true;
    });
    // Two loads are started before either is answered, and each launch stores one handler, hence
    // two.
    web->loadRequest("https://example.org/first");
    web->loadRequest("https://example.org/second");
    ASSERT_EQ(running.size(), 2u);
    // The second load succeeds first and the first load fails afterwards; the late failure must
    // not replace the opened status.
    running[1](true);
    RunLoop::main()->runUntilIdle();
    running[0](false);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(web->openedOutside());
    EXPECT_EQ(web->statusText(), WebView::kOpenedText);
}

// No browser (no xdg-open): the page says it could not open, instead of loading for ever.
TEST_F(SupportPageTest, WithoutABrowserThePageSaysItCouldNotOpen)
{
    TempFolder empty;
    ScopedEnvironment environment;
    // An empty folder as PATH leaves no program to run, and windowed mode makes the opener
    // actually try to launch one.
    environment.set("PATH", empty.path().c_str());
    Application::sharedApplication().urlOpener().setWindowed(true);
    CaptureLog log;
    LMRef<SupportViewController> screen = SupportViewController::supportViewController();
    WebView* web = webViewOf(*screen);
    // Replaces the opener with a default one after the load has started; the status checked below
    // still comes from the launch made under the empty PATH.
    Application::sharedApplication().urlOpener() = URLOpener();
    ASSERT_NE(web, nullptr);
    RunLoop::main()->runUntilIdle();
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->openedOutside());
    EXPECT_EQ(web->statusText(), WebView::kNotOpenedText);
}

} // namespace
