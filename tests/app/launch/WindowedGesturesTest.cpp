// The sketch scene in a real window (Xvfb when no display is set), driven by the mouse as a user
// drives it: strokes land under the pointer however the canvas is zoomed and scrolled.

#include "LaunchFixture.h"

#include "../../platform/window/XServer.h"

#include "scene/HelloWorld.h"
#include "window/SDLDisplay.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cmath>

namespace {

constexpr Size kCanvas{320, 480};

int pushEvent(SDL_Event& event)
{
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    return push ? push(&event) : -1;
}

// Window pixels are points here (magnification 1).
void pushButton(Uint32 type, Uint8 button, Point at)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.clicks = 1;
    event.button.x = static_cast<int>(at.x);
    event.button.y = static_cast<int>(at.y);
    ASSERT_EQ(pushEvent(event), 1);
}

void pushMotion(Point at)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<int>(at.x);
    event.motion.y = static_cast<int>(at.y);
    ASSERT_EQ(pushEvent(event), 1);
}

class WindowedGesturesTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        // The scene's panels and screens read the generated layouts too.
        std::filesystem::create_directory_symlink(std::string(GRAFONA_BUNDLE_DIR) + "/layouts", bundlePath() + "/layouts");
        Bundle::resetMainBundle();
        defaults()->setBool("paintHint", true);
        launch(DeviceClass::Phone, {}, [this](SketchSceneHost& host) {
            LMRef<LMScene> scene = HelloWorld::scene(host);
            layer_ = HelloWorld::layerOfScene(scene.get());
            return scene;
        });
        window_ = SDLDisplay::open("Grafona", kCanvas, 1);
        if (!window_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        window_->setRootWindow(delegate_->window());
        delegate_->glView()->setDisplay(window_);
        ASSERT_NE(layer_, nullptr);
    }

    void TearDown() override
    {
        // The window's views hold the GL layer, whose display holds them.
        if (window_)
            window_->setRootWindow(nullptr);
        window_ = nullptr;
        layer_ = nullptr;
        LaunchFixture::TearDown();
    }

    // Paint mode before the first sketch run can hold the paint button back.
    void enterPaintMode()
    {
        layer_->paintButton();
        ASSERT_EQ(layer_->currentMode(), 1);
        runFor(0.1);
    }

    // A left-button drag from `from` to `to` (window points), through the window's events.
    void stroke(Point from, Point to)
    {
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, from);
        pushMotion(to);
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, to);
        window_->pumpEvents();
    }

    // Where the last stroke's last point was stamped, in the GL view's points (y down).
    Point lastStamp() const
    {
        const std::vector<Point>& stamps = layer_->lastStamps();
        if (stamps.empty())
            return {-1, -1};
        return {stamps.front().x, kCanvas.height - stamps.front().y};
    }

    LMRef<SDLDisplay> window_;
    HelloWorld* layer_ = nullptr;
};

void expectPoint(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(WindowedGesturesTest, StrokesLandUnderThePointerAtEveryZoomAndOffset)
{
    enterPaintMode();
    MyScrollView* zoom = delegate_->sV();
    const struct { double zoom; Point offset; } cases[] = {
        {1, {0, 0}},      {2, {0, 0}},       {2, {320, 480}},    {3, {100, 700}},
        {4, {960, 1440}}, {5, {0, 1920}},    {5, {1280, 1920}},  {5, {333, 1111}},
    };
    const Point from{150, 250}, to{200, 300};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " offset " << c.offset.x << "," << c.offset.y);
        zoom->setZoomScale(c.zoom);
        zoom->setContentOffset(c.offset);
        ASSERT_EQ(zoom->contentOffset(), c.offset);
        stroke(from, to);
        const Point expected{(c.offset.x + to.x) / c.zoom, (c.offset.y + to.y) / c.zoom};
        expectPoint(lastStamp(), expected, "the stamp under the pointer");
        // The stroke runs from the press point's canvas point toward the pointer.
        EXPECT_EQ(layer_->lastStamps().size(), static_cast<size_t>(std::ceil(std::hypot(50, 50) / c.zoom)));
    }
}

} // namespace
