/*
 * Tests SDLDisplay against a live X server and skip when none answers or no window opens. Most
 * tests open a 40 x 30 canvas magnified by 2 and check what it shows, both in its own screenshot
 * and on a separate X connection through serverPixel. Other tests check how SDL mouse events
 * become canvas pointer events, how the display's run-loop source follows attach calls and
 * destruction, and how open handles bad arguments, fit-to-screen sizing and a dead DISPLAY.
 */
#include "ServerPixels.h"
#include "XServer.h"

#include "window/SDLDisplay.h"

#include "foundation/RunLoop.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>


namespace {

// Events are pushed through the SDL the platform library already loaded.
int pushEvent(SDL_Event& event)
{
    // Looked up once by name in the already loaded SDL. A null lookup makes every push report -1.
    // SDL_PushEvent returns 1 when the event was queued, which is what the first push asserts.
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    return push ? push(&event) : -1;
}

class SDLDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        // A 40 x 30 canvas at factor 2 gives the 80 x 60 window that the pixel tests and
        // serverPixel look for.
        display_ = SDLDisplay::open("test", {40, 30}, 2);
        if (!display_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
    }

    LMRef<SDLDisplay> display_;
};

// A 40 x 30 frame: red left half, green right half, blue bottom row.
FrameImage testFrame()
{
    FrameImage frame;
    frame.resize(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            FrameImage::Pixel& p = frame.pixels[static_cast<size_t>(y) * 40 + x];
            // Frame row 0 comes first in the buffer and lands at the bottom of the window, as the
            // blue checks at screenshot rows 0 and 1 and at server row 59 show.
            p = y == 0 ? FrameImage::Pixel{0, 0, 255, 255}
                : x < 20 ? FrameImage::Pixel{255, 0, 0, 255}
                         : FrameImage::Pixel{0, 255, 0, 255};
        }
    }
    return frame;
}

TEST_F(SDLDisplayTest, ShowsTheFrameMagnifiedByAWholeFactor)
{
    display_->presentFrame(testFrame());
    display_->pumpEvents();
    const FrameImage shot = display_->screenshot();
    ASSERT_EQ(shot.width, 80);
    ASSERT_EQ(shot.height, 60);
    // At factor 2, screenshot x 39 maps to frame x 19 (red) and x 40 to frame x 20 (green). A hard
    // edge between them means nearest-neighbour scaling. Rows 0 and 1 come from frame row 0
    // (blue), and row 2 comes from frame row 1 (green).
    EXPECT_EQ(shot.pixel(10, 30), (FrameImage::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(shot.pixel(39, 30), (FrameImage::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(shot.pixel(40, 30), (FrameImage::Pixel{0, 255, 0, 255})) << "nearest pixels, no smoothing";
    EXPECT_EQ(shot.pixel(60, 0), (FrameImage::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(shot.pixel(60, 1), (FrameImage::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(shot.pixel(60, 2), (FrameImage::Pixel{0, 255, 0, 255}));
}

TEST_F(SDLDisplayTest, TheServerShowsThePresentedRows)
{
    display_->presentFrame(testFrame());
    display_->pumpEvents();
    (void)display_->screenshot();  // waits until the server has read the picture
    // Unlike the screenshot, the server counts y from the top, so y 59 is the blue bottom row. A
    // nullopt, meaning no 80 x 60 window was found, also fails these checks.
    EXPECT_EQ(serverPixel(80, 60, 10, 30), 0xff0000ul);
    EXPECT_EQ(serverPixel(80, 60, 60, 30), 0x00ff00ul);
    EXPECT_EQ(serverPixel(80, 60, 60, 59), 0x0000fful);
}

TEST_F(SDLDisplayTest, MouseBecomesOnePointerInCanvasPoints)
{
    std::vector<PointerEvent> events;
    display_->setPointerListener([&](const PointerEvent& e) { events.push_back(e); });

    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    // Window pixel (20, 10) divided by the factor 2 gives canvas point (10, 5). Likewise (24, 16)
    // gives (12, 8) and (26, 18) gives (13, 9).
    event.button.x = 20;
    event.button.y = 10;
    event.button.clicks = 2;
    ASSERT_EQ(pushEvent(event), 1);
    event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 24;
    event.motion.y = 16;
    pushEvent(event);
    event = {};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 26;
    event.button.y = 18;
    pushEvent(event);
    event = {};
    event.type = SDL_MOUSEMOTION;  // no button down: not a touch
    pushEvent(event);
    EXPECT_TRUE(display_->pumpEvents());

    // Three events: down, drag and up. The final motion has no button held and yields none.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, PointerEvent::Phase::Began);
    EXPECT_EQ(events[0].location, PointMake(10, 5));
    EXPECT_EQ(events[0].tapCount, 2);
    EXPECT_EQ(events[1].phase, PointerEvent::Phase::Moved);
    EXPECT_EQ(events[1].location, PointMake(12, 8));
    EXPECT_EQ(events[2].phase, PointerEvent::Phase::Ended);
    EXPECT_EQ(events[2].location, PointMake(13, 9));
    EXPECT_EQ(events[0].id, events[2].id);

    event = {};
    event.type = SDL_QUIT;
    pushEvent(event);
    EXPECT_FALSE(display_->pumpEvents());
    EXPECT_TRUE(display_->quitRequested());
}

// A loop must never call into a display that left it: attaching elsewhere or going away takes its
// source off, and attaching again keeps one. (Under ASan, a turn after the display went touches
// nothing of it.)
TEST_F(SDLDisplayTest, ADisplayThatLeavesARunLoopTakesItsSourceAlong)
{
    // Two loops on manual clocks, so runOnce depends on no real time.
    const auto first = LMRef<RunLoop>::adopt(new RunLoop(std::make_shared<ManualClock>(0)));
    const auto second = LMRef<RunLoop>::adopt(new RunLoop(std::make_shared<ManualClock>(0)));
    display_->attachToRunLoop(*first);
    display_->attachToRunLoop(*first);
    EXPECT_EQ(first->sourceCount(), 1u);
    display_->attachToRunLoop(*second);
    EXPECT_EQ(first->sourceCount(), 0u);
    EXPECT_EQ(second->sourceCount(), 1u);
    display_ = nullptr;
    EXPECT_EQ(second->sourceCount(), 0u);
    // The loop turns after the display is gone; with its source removed, nothing of the freed
    // display is reached.
    second->runOnce();
}

TEST(SDLDisplayArguments, BadCanvasOrMagnificationOpensNothing)
{
    // A zero width or a negative factor must both return null.
    EXPECT_FALSE(SDLDisplay::open("bad", {0, 30}, 1));
    EXPECT_FALSE(SDLDisplay::open("bad", {40, 30}, -1));
}

TEST(SDLDisplayFit, TheLargestWholeFactorThatFitsTheScreen)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    // For each canvas, the chosen factor must fit the usable bounds of display 0, while one more
    // must overflow a side. For example, a usable height of 1000 gives 480-high canvases factor 2,
    // since 3 x 480 = 1440 is too tall.
    for (const Size canvas : {Size{320, 480}, Size{100, 100}}) {
        LMRef<SDLDisplay> window = SDLDisplay::open("fit", canvas, SDLDisplay::kFitToDisplay);
        if (!window)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        static auto usableBounds =
            reinterpret_cast<int (*)(int, SDL_Rect*)>(dlsym(RTLD_DEFAULT, "SDL_GetDisplayUsableBounds"));
        SDL_Rect usable{};
        ASSERT_TRUE(usableBounds && usableBounds(0, &usable) == 0);
        const int factor = window->magnification();
        EXPECT_LE(canvas.width * factor, usable.w);
        EXPECT_LE(canvas.height * factor, usable.h);
        EXPECT_TRUE(canvas.width * (factor + 1) > usable.w || canvas.height * (factor + 1) > usable.h)
            << "a larger factor would still fit";
    }
}

// The child points DISPLAY at a number with no server and drops Wayland. It exits 0 only if open
// fails, and its stderr must contain the quoted text. _Exit leaves the child without running
// destructors or exit handlers.
TEST(SDLDisplayDeathTest, AStaleDisplayVariableOpensNoInvisibleWindow)
{
    // SDL would otherwise fall back to its off-screen driver and report a window nobody sees.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":4711", 1);
            unsetenv("WAYLAND_DISPLAY");
            std::_Exit(SDLDisplay::open("stale", {40, 30}, 1) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "no display server answers");
}

} // namespace
