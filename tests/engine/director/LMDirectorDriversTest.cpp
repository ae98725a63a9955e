/*
 * Exercises each director driver type against the main run loop: timer, display link, fast main
 * loop and threaded fast loop. Each test except the first swaps the fixture's director for a fresh
 * one of the wanted type. Frames are counted with totalFrames, and stopping from inside a frame is
 * driven by a node timer that calls back into the director. The threaded tests wait on the main
 * run loop with a kHangLimit deadline, so a stuck thread fails the test instead of hanging it.
 */
#include "DirectorFixture.h"
#include "RecordingNodes.h"

#include "director/LMDirectorDrivers.h"

#include "TestSupport.h"

#include <chrono>
#include <thread>

namespace {

constexpr double kFrame = 1.0 / 60;

class LMDirectorDriversTest : public DirectorFixture {
protected:
    // Replaces the fixture's director by one of the type, with the fixture's view.
    LMDirector* useDirectorOfType(int type)
    {
        // The old director is ended and purged first because setDirectorType leaves an existing
        // shared director in place. The purge is what lets the new type take effect.
        director_->end();
        LMDirector::purgeSharedDirector();
        EXPECT_TRUE(LMDirector::setDirectorType(type));
        director_ = LMDirector::sharedDirector();
        director_->setOpenGLView(view_.get());
        return director_;
    }

    // A scene whose node calls `onFrame` in every frame's tick.
    LMRef<RecordingScene> sceneCalling(std::function<void()> onFrame)
    {
        auto scene = RecordingScene::make("S", log_);
        auto node = visitedNode(log_, "N");
        // The node's scheduled tick calls onTimer, so the callback runs once per frame while the
        // scene runs.
        node->onTimer = std::move(onFrame);
        node->schedule(LM_SELECTOR(RecordingNode, tick));
        scene->addChild(node.get());
        return scene;
    }

    CallLog log_;
};

TEST_F(LMDirectorDriversTest, TimerDrawsOneFrameEachIntervalAndFollowsIntervalChanges)
{
    director_->runWithScene(RecordingScene::make("S", log_).get());
    // The short first run starts the scene and the timer, so the counts below cover whole
    // intervals only. An interval of 10.5 frames leaves room for exactly ten ticks.
    runFor(0.001);
    uint64_t frames = director_->totalFrames();
    runFor(10.5 * kFrame);
    EXPECT_EQ(director_->totalFrames() - frames, 10u);

    director_->setAnimationInterval(1.0 / 30);
    frames = director_->totalFrames();
    runFor(10.5 / 30);
    EXPECT_EQ(director_->totalFrames() - frames, 10u);

    director_->stopAnimation();
    frames = director_->totalFrames();
    runFor(1);
    EXPECT_EQ(director_->totalFrames(), frames);
}

TEST_F(LMDirectorDriversTest, DisplayLinkDrawsEveryWholeNumberOfRefreshes)
{
    auto* director = dynamic_cast<LMDirectorDisplayLink*>(useDirectorOfType(kLMDirectorTypeDisplayLink));
    ASSERT_NE(director, nullptr);
    struct Case {
        double interval;
        int64_t frameInterval;
    };
    // The frame interval is a count of 60-per-second display refreshes. 1/30 s gives 2, 0.25 s
    // gives 15, and 1/120 s is raised to 1 because a frame cannot be shorter than one refresh.
    const Case cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 120, 1}, {0.25, 15}};
    director->startAnimation();
    for (const Case& c : cases) {
        director->setAnimationInterval(c.interval);
        ASSERT_NE(director->displayLink(), nullptr);
        EXPECT_EQ(director->displayLink()->frameInterval(), c.frameInterval) << c.interval;
    }
    EXPECT_LM_ASSERT(director->startAnimation(), "displayLink must be nil. Calling startAnimation twice?");

    director->setAnimationInterval(1.0 / 120);
    runFor(0.001);
    const uint64_t frames = director->totalFrames();
    // With 1/120 s asked for, the link still fires once per 1/60 s refresh, so 6.5 refreshes give
    // six frames.
    runFor(6.5 * kFrame);
    EXPECT_EQ(director->totalFrames() - frames, 6u) << "never faster than the display";
    director->stopAnimation();
    EXPECT_EQ(director->displayLink(), nullptr);
}

TEST_F(LMDirectorDriversTest, FastLoopDrawsUntilStopped)
{
    LMDirector* director = useDirectorOfType(kLMDirectorTypeMainLoop);
    {
        CaptureLog capture;
        director->setAnimationInterval(0.5);
        EXPECT_TRUE(capture.contains("FastDirectory doesn't support setAnimationInterval, yet"));
    }
    int frames = 0;
    director->runWithScene(sceneCalling([&] {
        if (++frames == 5)
            director->stopAnimation();
    }).get());
    // runWithScene has already started the loop, so a second start asserts.
    EXPECT_LM_ASSERT(director->startAnimation(), "isRunning must be NO. Calling startAnimation twice?");
    // The fast loop draws all of its frames within this one turn, until the callback stops it at
    // the fifth.
    turn();
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(dynamic_cast<LMDirectorFast*>(director)->isRunning());
}

TEST_F(LMDirectorDriversTest, ThreadedDriverStopsItsThreadEvenWhenStoppedInsideAFrame)
{
    auto* director = dynamic_cast<LMDirectorFastThreaded*>(useDirectorOfType(kLMDirectorTypeThreadMainLoop));
    ASSERT_NE(director, nullptr);
    int frames = 0;
    director->runWithScene(sceneCalling([&] {
        if (++frames == 3)
            director->stopAnimation();
    }).get());
    EXPECT_LM_ASSERT(director->startAnimation(), "isRunning must be NO. Calling startAnimation twice?");

    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (director->isRunning() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main()->runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(director->isRunning());
    EXPECT_EQ(frames, 3);

    // A request still queued when the thread stopped draws nothing.
    const uint64_t drawn = director->totalFrames();
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(director->totalFrames(), drawn);

    // Restarting makes a new thread; ending stops and joins it.
    director->startAnimation();
    while (director->totalFrames() == drawn && std::chrono::steady_clock::now() < deadline)
        RunLoop::main()->runOnce();
    EXPECT_GT(director->totalFrames(), drawn);
    director->end();
    EXPECT_FALSE(director->isRunning());
}

// Stopping from outside a frame catches the thread at any point of its loop; it must never be
// left spinning on a lock the stop is waiting for.
TEST_F(LMDirectorDriversTest, ThreadedDriverStopsWhereverItsThreadIs)
{
    auto* director = dynamic_cast<LMDirectorFastThreaded*>(useDirectorOfType(kLMDirectorTypeThreadMainLoop));
    ASSERT_NE(director, nullptr);
    director->runWithScene(RecordingScene::make("S", log_).get());
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    // Each of the 300 rounds waits for a fresh frame, stops the thread at whatever point it has
    // reached, and restarts it, so the stops land at many places in its loop.
    for (int round = 0; round < 300; ++round) {
        const uint64_t drawn = director->totalFrames();
        while (director->totalFrames() == drawn && std::chrono::steady_clock::now() < deadline)
            RunLoop::main()->runOnce();
        ASSERT_GT(director->totalFrames(), drawn) << "no frame in round " << round;
        director->stopAnimation();
        ASSERT_FALSE(director->isRunning());
        director->startAnimation();
    }
    director->stopAnimation();
}

} // namespace
