/*
 * Runs a scene end to end in a real X window at twice the logical size. It draws a full-window red
 * layer under a blue layer a quarter of its area. Then it samples screenshot pixels on both sides
 * of the blue layer's edge, and counts the director's frames while paused and after resuming. The
 * test is skipped when no X server is reachable or no OpenGL ES 1.1 window can be opened.
 */
#include "../../platform/window/XServer.h"
#include "../director/DirectorFixture.h"

#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"

#include "window/SDLDisplay.h"

namespace {

using Pixel = FrameImage::Pixel;

// The timer director runs a scene of two colour layers in a real window, magnified twice, then
// pauses and resumes.
class WindowedSceneTest : public DirectorFixture {};

TEST_F(WindowedSceneTest, SceneOfLayersRunsPausesAndResumesInAWindow)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    auto window = SDLDisplay::open("Grafona", {kWidth, kHeight}, 2);
    if (!window)
        GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
    view_->setDisplay(window);

    auto scene = LMScene::node();
    scene->addChild(LMLayerColor::layerWithColor({200, 0, 0, 255}).get());
    // The blue layer is half the width and half the height. In the 96 by 64 pixel screenshot it
    // spans columns 0 to 47 and rows 0 to 31, so column 47 is blue and column 48 is red.
    scene->addChild(LMLayerColor::layerWithColor({0, 0, 200, 255}, kWidth / 2, kHeight / 2).get());
    director_->setProjection(kLMDirectorProjection2D);
    director_->runWithScene(scene.get());
    runFor(0.1);
    EXPECT_TRUE(window->pumpEvents());

    const FrameImage shot = window->screenshot();
    ASSERT_EQ(shot.width, 96);
    ASSERT_EQ(shot.height, 64);
    EXPECT_EQ(shot.pixel(10, 10), (Pixel{0, 0, 200, 255}));
    EXPECT_EQ(shot.pixel(47, 31), (Pixel{0, 0, 200, 255}));
    EXPECT_EQ(shot.pixel(48, 31), (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(shot.pixel(90, 60), (Pixel{200, 0, 0, 255}));
    // An optional screenshot file, written only when the environment variable names a path.
    if (const char* path = std::getenv("GRAFONA_SCREENSHOT")) {
        EXPECT_TRUE(shot.writePNG(path));
    }

    director_->pause();
    uint64_t frames = director_->totalFrames();
    runFor(1.1);
    // Over the 1.1 s pause only four frames are counted, so a paused director keeps drawing, but
    // far less often.
    EXPECT_EQ(director_->totalFrames() - frames, 4u);

    director_->resume();
    frames = director_->totalFrames();
    runFor(0.105);
    // After resuming, six frames arrive in just 0.105 s, against four in the whole pause.
    EXPECT_EQ(director_->totalFrames() - frames, 6u);
    EXPECT_TRUE(window->pumpEvents());
}

} // namespace
