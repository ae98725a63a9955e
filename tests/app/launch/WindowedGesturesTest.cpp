// The sketch scene in a real window (Xvfb when no display is set), driven by the mouse and the
// wheel as a user drives it: strokes land under the pointer however the canvas is zoomed and
// scrolled, the wheel zooms about the pointer, the right button pans, and in sketch mode the
// wheel is the photo's pinch.

#include "LaunchFixture.h"

#include "../../platform/window/SyntheticInput.h"
#include "../../platform/window/XServer.h"

#include "scene/HelloWorld.h"
#include "window/DesktopGestures.h"
#include "window/SDLDisplay.h"
#include "HangLimit.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

namespace {

constexpr Size kCanvas{320, 480};

using synthetic::pushButton;
using synthetic::pushMotion;
using synthetic::pushWheel;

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

    // Paint mode over the first sketch.
    void enterPaintMode()
    {
        ASSERT_TRUE(waitForSketch());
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

    // Steps frames until a sketch shows, or the hang limit passes.
    bool waitForSketch()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            runFor(1.0 / 60);
            if (layer_->finalSprite3() && !layer_->sketching())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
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

TEST_F(WindowedGesturesTest, TheWheelZoomsAboutThePointerAndTheRightButtonPansToTheFarCorner)
{
    enterPaintMode();
    MyScrollView* zoom = delegate_->sV();
    View* glView = delegate_->glLayerView();
    // Each notch zooms by 1.1; the canvas point under the pointer stays under it.
    const struct { int notches; Point at; double zoom; } wheels[] = {
        {3, {100, 120}, 1.331}, {10, {250, 400}, 1.331 * 2.5937424601}, {40, {300, 20}, 5}, {-4, {40, 400}, 5 / 1.4641},
    };
    for (const auto& w : wheels) {
        SCOPED_TRACE(testing::Message() << w.notches << " notches at " << w.at.x << "," << w.at.y);
        const Point before = glView->convertPointFromView(w.at, nullptr);
        pushWheel(w.notches, w.at);
        window_->pumpEvents();
        EXPECT_NEAR(zoom->zoomScale(), w.zoom, 1e-9);
        expectPoint(glView->convertPointFromView(w.at, nullptr), before, "the point under the pointer");
        stroke({w.at.x - 10, w.at.y}, w.at);
        expectPoint(lastStamp(), before, "the stroke under the pointer");
    }
    // Out to the limit: nothing left to scroll.
    pushWheel(-30, {160, 240});
    window_->pumpEvents();
    EXPECT_EQ(zoom->zoomScale(), 1);
    EXPECT_EQ(zoom->contentOffset(), PointMake(0, 0));

    // At zoom 5, dragging up and left with the right button reaches the canvas's far corner.
    zoom->setZoomScale(5);
    const std::vector<Point> stamps = layer_->lastStamps();
    for (int drag = 0; drag < 5; ++drag) {
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, {310, 470});
        pushMotion({160, 240});
        pushMotion({10, 10});
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, {10, 10});
        window_->pumpEvents();
        if (drag == 0) {
            EXPECT_EQ(zoom->contentOffset(), PointMake(300, 460)) << "the content follows the mouse";
        }
    }
    EXPECT_EQ(zoom->contentOffset(), PointMake(1280, 1920));
    EXPECT_EQ(layer_->lastStamps(), stamps) << "the right button paints nothing";
    stroke({312, 470}, {318, 478});
    expectPoint(lastStamp(), {319.6, 479.6}, "the bottom-right corner");
}

TEST_F(WindowedGesturesTest, TheWheelInSketchModeScalesThePhotoAndSketchesItAgainOnLift)
{
    ASSERT_TRUE(waitForSketch());
    LMSprite* photo = layer_->baby();
    const float scale = photo->scaleX();
    const Point over{160, 200};
    // Closed zoom limits: the wheel pinches the canvas, one step of 0.97 or 1.03 per notch, and
    // the right button moves nothing.
    pushWheel(2, over);
    window_->pumpEvents();
    EXPECT_FLOAT_EQ(photo->scaleX(), scale * 1.03f * 1.03f);
    pushWheel(-3, over);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, over);
    pushMotion({10, 10});
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, {10, 10});
    window_->pumpEvents();
    EXPECT_FLOAT_EQ(photo->scaleX(), scale * 1.03f * 1.03f * 0.97f * 0.97f * 0.97f);
    EXPECT_FLOAT_EQ(photo->scaleY(), photo->scaleX());
    EXPECT_EQ(delegate_->sV()->zoomScale(), 1);
    EXPECT_EQ(delegate_->sV()->contentOffset(), PointMake(0, 0));
    // The fingers are still down: the sketch stays until they lift, after a pause of the wheel.
    const LMRef<LMSprite> sketch(layer_->finalSprite3());
    runFor(0.2);
    EXPECT_EQ(layer_->finalSprite3(), sketch.get());
    runFor(0.2);
    EXPECT_NE(layer_->finalSprite3(), sketch.get()) << "released for a new sketch of the scaled photo";
    ASSERT_TRUE(waitForSketch());
    // A new wheel pinch goes the wheel's way from its first notch.
    const float sketched = photo->scaleX();
    pushWheel(-1, over);
    window_->pumpEvents();
    EXPECT_FLOAT_EQ(photo->scaleX(), sketched * 0.97f);
    runFor(kWheelPinchLift);  // the fingers lift before the window goes
}

} // namespace
