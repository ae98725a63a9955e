// The application's life cycle driven by a real window under X, as a window manager handles it:
// minimised or hidden, restored, closed; and the date changing.

#include "../window/ServerWindows.h"
#include "../window/XServer.h"


#include "app/Application.h"
#include "app/ApplicationDriver.h"
#include "app/DesktopLifeCycle.h"
#include "foundation/RunLoop.h"
#include "HangLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

constexpr int kWidth = 80, kHeight = 60;  // the 40 x 30 canvas at magnification 2

// Records each life-cycle callback by name in the order it arrives, so a test can compare the
// whole sequence; the log is cleared at launch and before each step under test.
class LifeCycleDelegate : public ApplicationDelegate {
public:
    void applicationWillResignActive(Application&) override { log.push_back("WillResignActive"); }
    void applicationDidEnterBackground(Application&) override { log.push_back("DidEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("WillEnterForeground"); }
    void applicationDidBecomeActive(Application&) override { log.push_back("DidBecomeActive"); }
    // Counted apart: the system may set the machine's clock at any time.
    void applicationSignificantTimeChange(Application&) override { ++timeChanges; }
    // With holdClose set, the close is kept in heldClose and not run, so the test chooses when, or
    // whether, to run it; otherwise the base class decides, which closes at once.
    void applicationShouldCloseWindow(Application& application, std::function<void()> close) override
    {
        log.push_back("ShouldCloseWindow");
        if (holdClose) {
            heldClose = std::move(close);
            return;
        }
        ApplicationDelegate::applicationShouldCloseWindow(application, std::move(close));
    }

    Log log;
    int timeChanges = 0;
    bool holdClose = false;
    std::function<void()> heldClose;
};

// Fills a frame of the canvas size, not the window size, with one colour, so a screenshot pixel
// shows which frame was drawn last.
FrameImage solidFrame(FrameImage::Pixel colour)
{
    FrameImage frame;
    frame.resize(kWidth / 2, kHeight / 2);
    std::fill(frame.pixels.begin(), frame.pixels.end(), colour);
    return frame;
}

class DesktopLifeCycleTest : public ::testing::Test {
protected:
    // The delegate is set before launch so it receives the launch callbacks; the log is then
    // cleared so those callbacks don't count in any test. Without an X server or a window the test
    // is skipped, not failed.
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("life cycle", {kWidth / 2.0, kHeight / 2.0}, 2);
        if (!display_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        ApplicationDriver::reset();
        delegate_ = LMRef<LifeCycleDelegate>::adopt(new LifeCycleDelegate);
        Application::sharedApplication().setDelegate(delegate_);
        ApplicationDriver::launch();
        delegate_->log.clear();
    }

    // The life cycle is destroyed before the driver is reset, so it is gone before the application
    // state it reports to is cleared.
    void TearDown() override
    {
        lifeCycle_.reset();
        ApplicationDriver::reset();
        RunLoop::purgeMain();
    }

    // By default the date watch waits for the next local midnight; a test passes its own function
    // to make the date change soon.
    void attach(ClockChangeMonitor::NextDateChange next = ClockChangeMonitor::nextLocalMidnight)
    {
        lifeCycle_ = std::make_unique<DesktopLifeCycle>(*display_, std::move(next));
    }

    // Handles the window's events and the run loop's work until `done` or the hang limit, then a
    // little longer, so that events that came late are in as well.
    bool pumpUntil(const std::function<bool()>& done)
    {
        // Each round handles the window's events, runs the loop's pending work, checks `done`,
        // then sleeps 5 ms. The ten settling rounds of 5 ms, about 50 ms, run even after a
        // timeout, and the result says only whether `done` was reached.
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        bool reached = false;
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            display_->pumpEvents();
            RunLoop::main()->runUntilIdle();
            reached = done();
            std::this_thread::sleep_for(5ms);
        }
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(5ms);
            display_->pumpEvents();
        }
        return reached;
    }

    ApplicationState state() const { return Application::sharedApplication().applicationState(); }

    LMRef<SDLDisplay> display_;
    LMRef<LifeCycleDelegate> delegate_;
    std::unique_ptr<DesktopLifeCycle> lifeCycle_;
};

TEST_F(DesktopLifeCycleTest, MinimisedTheApplicationGoesToTheBackgroundAndRestoredItBecomesActive)
{
    // Window managers minimise by unmapping, by marking the window hidden, or both; each round
    // minimises and then restores, so the next round starts from an active window.
    const struct {
        Iconify how;
        const char* name;
    } managers[] = {{Iconify::Unmap, "unmapped"}, {Iconify::MarkHidden, "marked hidden"}, {Iconify::Both, "both"}};
    attach();
    // A frame is presented first, so the window has content before it is minimised.
    display_->presentFrame(solidFrame({200, 0, 0, 255}));
    for (const auto& manager : managers) {
        SCOPED_TRACE(manager.name);
        delegate_->log.clear();
        ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, manager.how));
        ASSERT_TRUE(pumpUntil([&] { return state() == ApplicationState::Background; }));
        EXPECT_EQ(delegate_->log, (Log{"WillResignActive", "DidEnterBackground"}));
        EXPECT_TRUE(display_->isHidden());

        // While hidden, presenting a frame and updating must leave the present count unchanged.
        const uint64_t presents = display_->presentCount();
        display_->presentFrame(solidFrame({0, 0, 200, 255}));
        display_->update();
        EXPECT_EQ(display_->presentCount(), presents) << "a minimised window draws nothing";

        delegate_->log.clear();
        ASSERT_TRUE(restoreServerWindow(kWidth, kHeight));
        ASSERT_TRUE(pumpUntil([&] { return state() == ApplicationState::Active; }));
        EXPECT_EQ(delegate_->log, (Log{"WillEnterForeground", "DidBecomeActive"}));
        EXPECT_FALSE(display_->isHidden());
        // The count must rise before the green frame below is presented, so restoring draws the
        // last frame on its own.
        EXPECT_GT(display_->presentCount(), presents) << "shown again, the window draws";
        display_->presentFrame(solidFrame({0, 200, 0, 255}));
        EXPECT_EQ(display_->screenshot().pixel(10, 10), (FrameImage::Pixel{0, 200, 0, 255}));
    }
}

// On a stepped clock with no engine running: the window's own timer must not turn the loop
// while nothing on screen moves, nor while nothing is on screen.
TEST_F(DesktopLifeCycleTest, TheRunLoopSleepsWhileTheWindowIsStillOrMinimised)
{
    attach();
    const LMRef<RunLoop> loop = RunLoop::main();
    loop->setClock(std::make_shared<ManualClock>(0));
    display_->attachToRunLoop(*loop);
    // Less a turn for each time the clock was set meanwhile: that wakes the loop too.
    const auto turnsInASecond = [&] {
        const uint64_t before = loop->turnCount();
        const int timeChanges = delegate_->timeChanges;
        loop->runUntilDate(loop->now() + 1);
        const uint64_t woken = uint64_t(delegate_->timeChanges - timeChanges);
        return loop->turnCount() - before - std::min(woken, loop->turnCount() - before);
    };
    EXPECT_LT(turnsInASecond(), 5u) << "still";
    ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, Iconify::Both));
    ASSERT_TRUE(pumpUntil([&] { return state() == ApplicationState::Background; }));
    EXPECT_LT(turnsInASecond(), 5u) << "minimised";
}

// The loop sleeps on the window's connection: the window manager's minimising and restoring
// wake it, with no timer of its own due.
TEST_F(DesktopLifeCycleTest, TheWindowsEventsWakeTheSleepingRunLoop)
{
    attach();
    const LMRef<RunLoop> loop = RunLoop::main();
    display_->attachToRunLoop(*loop);
    // Nothing pumps the window's events here, so the state can change only if the window's
    // connection wakes the sleeping loop.
    const auto runUntilState = [&](ApplicationState wanted) { return runMainUntil([&] { return state() == wanted; }); };
    ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, Iconify::Both));
    EXPECT_TRUE(runUntilState(ApplicationState::Background));
    ASSERT_TRUE(restoreServerWindow(kWidth, kHeight));
    EXPECT_TRUE(runUntilState(ApplicationState::Active));
}

// No life cycle is attached, so the window hides while the application stays active and the
// delegate hears nothing.
TEST_F(DesktopLifeCycleTest, WithoutTheLifeCycleTheWindowTellsTheApplicationNothing)
{
    ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, Iconify::Both));
    EXPECT_TRUE(pumpUntil([&] { return display_->isHidden(); }));
    EXPECT_EQ(state(), ApplicationState::Active);
    EXPECT_TRUE(delegate_->log.empty());
}

TEST_F(DesktopLifeCycleTest, ClosingAsksTheDelegateWhichMayHoldTheCloseBack)
{
    attach();
    delegate_->holdClose = true;
    ASSERT_TRUE(askServerWindowToClose(kWidth, kHeight));
    ASSERT_TRUE(pumpUntil([&] { return bool(delegate_->heldClose); }));
    EXPECT_EQ(delegate_->log, Log{"ShouldCloseWindow"});
    // pumpEvents still returns true, so the window stays open until the held close is run.
    EXPECT_TRUE(display_->pumpEvents()) << "the window stays while the delegate holds the close";
    EXPECT_FALSE(display_->quitRequested());
    delegate_->heldClose();
    EXPECT_TRUE(display_->quitRequested());
}

TEST_F(DesktopLifeCycleTest, TheDefaultDelegateClosesAtOnce)
{
    attach();
    ASSERT_TRUE(askServerWindowToClose(kWidth, kHeight));
    EXPECT_TRUE(pumpUntil([&] { return display_->quitRequested(); }));
    EXPECT_EQ(delegate_->log, Log{"ShouldCloseWindow"});
}

// The held close is run after the life cycle is destroyed; it must not request quitting.
TEST_F(DesktopLifeCycleTest, ACloseAnsweredAfterTheLifeCycleWentLeavesTheWindow)
{
    attach();
    delegate_->holdClose = true;
    ASSERT_TRUE(askServerWindowToClose(kWidth, kHeight));
    ASSERT_TRUE(pumpUntil([&] { return bool(delegate_->heldClose); }));
    lifeCycle_.reset();
    delegate_->heldClose();
    EXPECT_FALSE(display_->quitRequested());
}

TEST_F(DesktopLifeCycleTest, TheDateChangingIsASignificantTimeChange)
{
    // Asked on the watch thread, which the fixture stops after this body.
    auto asked = std::make_shared<std::atomic<int>>(0);
    // The first date change the watch is given lies one second ahead and every later one 100000
    // seconds ahead, so a single change falls within the test; it should raise only the
    // time-change callback, with no state change and nothing in the log.
    attach([asked](time_t now) { return now + ((*asked)++ == 0 ? 1 : 100000); });
    EXPECT_TRUE(pumpUntil([&] { return delegate_->timeChanges > 0; }));
    EXPECT_TRUE(delegate_->log.empty());
    EXPECT_EQ(state(), ApplicationState::Active);
}

} // namespace
