/*
 * Tests the shared director's frame cycle and settings against the fixture's view, display and
 * test clock. A call log, filled by recording scenes, nodes, a display and an fps label, shows the
 * order of scene switches, scheduler ticks, visits and presents. turn and runFor drive frames
 * through the run loop, while drawScene and calculateDeltaTime are called directly where a test
 * needs exact steps. Other tests read back GL state and matrices after projections are set, and
 * check orientation and content-scale conversions, cache purging, pausing, director-type rules and
 * the assertions raised on misuse.
 */
#include "DirectorFixture.h"
#include "RecordingNodes.h"

#include "director/LMDirectorDrivers.h"
#include "nodes/LMDirectorHooks.h"
#include "textures/LMTexture2D.h"
#include "sprites/LMAnimation.h"
#include "sprites/LMAnimationCache.h"
#include "sprites/LMSpriteFrame.h"
#include "sprites/LMSpriteFrameCache.h"
#include "textures/LMTextureCache.h"

#include "TestSupport.h"
#include "foundation/DeviceProfile.h"
#include "image/Image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrame = 1.0 / 60;

class LMDirectorTest : public DirectorFixture {
protected:
    // Log lines from the given one on.
    CallLog since(size_t start) const { return CallLog(log_.begin() + static_cast<long>(start), log_.end()); }

    CallLog log_;
};

TEST_F(LMDirectorTest, FirstSceneEntersDuringTheFirstFrameBeforeItsVisit)
{
    auto scene = RecordingScene::make("A", log_);
    director_->runWithScene(scene.get());
    // runWithScene only records the scene. Nothing enters, and no scene is running, until the
    // first frame.
    EXPECT_EQ(director_->runningScene(), nullptr);
    EXPECT_TRUE(log_.empty());

    turn();
    EXPECT_EQ(log_, (CallLog{"A onEnter", "A onEnterTransitionDidFinish", "A visit"}));
    EXPECT_EQ(director_->runningScene(), scene.get());
}

TEST_F(LMDirectorTest, FrameTicksUpdatesActionsAndTimersThenVisitsThenPresents)
{
    auto recordingDisplay = LMRef<RecordingDisplay>::adopt(new RecordingDisplay(log_));
    view_->setDisplay(recordingDisplay);
    auto scene = RecordingScene::make("scene", log_);
    auto early = visitedNode(log_, "early");
    auto late = visitedNode(log_, "late");
    auto timed = visitedNode(log_, "timed");
    auto acting = visitedNode(log_, "acting");
    scene->addChild(early.get());
    scene->addChild(late.get());
    scene->addChild(timed.get());
    scene->addChild(acting.get());
    early->scheduleUpdateWithPriority(-1);
    late->scheduleUpdateWithPriority(1);
    timed->schedule(LM_SELECTOR(RecordingNode, tick));
    acting->runAction(steppingAction(log_).get());
    auto notification = visitedNode(log_, "notification");
    director_->setNotificationNode(notification.get());
    auto label = LMRef<RecordingLabel>::adopt(new RecordingLabel(log_));
    LMDirector::setFrameRateLabelMaker([&] { return LMRef<LMFrameRateLabel>(label); });
    // The fps label is made during setGLDefaultValues, so the maker is installed only for this
    // call and then cleared.
    director_->setGLDefaultValues();
    LMDirector::setFrameRateLabelMaker({});
    director_->setDisplayFPS(true);

    director_->runWithScene(scene.get());
    // The first drawScene enters the scene. The logged frame is the second one, a 1/60 s step
    // later.
    director_->drawScene();
    const size_t start = log_.size();
    clock_->advance(kFrame);
    // The expected order is: the priority -1 update, the action's step, the priority 1 update, the
    // timer, then visits in child order, the notification node, the fps label, and the present
    // last.
    director_->drawScene();

    // Updates get the frame's step; a timer's and an action's first call comes with none.
    EXPECT_EQ(since(start),
              (CallLog{"early:update 0.016667", "A update 0", "late:update 0.016667", "timed:tick 0.000000",
                       "scene visit", "early:visit", "early:draw", "late:visit", "late:draw", "timed:visit",
                       "timed:draw", "acting:visit", "acting:draw", "notification:visit", "notification:draw",
                       "fps label", "present"}));
}

TEST_F(LMDirectorTest, TransitionScenesAreSparedTheSwitchCalls)
{
    auto a = RecordingScene::make("A", log_);
    auto transition = RecordingScene::make("T", log_, true);
    auto b = RecordingScene::make("B", log_);
    director_->runWithScene(a.get());
    director_->drawScene();

    size_t start = log_.size();
    // When the incoming scene is a transition, the outgoing A gets no onExit or cleanup. When the
    // outgoing scene is a transition, the incoming B gets no onEnter calls. The transition itself
    // still enters and is later exited and cleaned up.
    director_->replaceScene(transition.get());
    director_->drawScene();
    EXPECT_EQ(since(start), (CallLog{"T onEnter", "T onEnterTransitionDidFinish", "T visit"}));

    start = log_.size();
    director_->replaceScene(b.get());
    director_->drawScene();
    EXPECT_EQ(since(start), (CallLog{"T onExit", "T cleanup", "B visit"}));
}

TEST_F(LMDirectorTest, PushedSceneCoversWithoutCleanupAndPoppingTheLastEnds)
{
    auto a = RecordingScene::make("A", log_);
    auto b = RecordingScene::make("B", log_);
    director_->runWithScene(a.get());
    director_->drawScene();

    size_t start = log_.size();
    // Pushing calls onExit on the covered scene but not cleanup, so A can come back. Popping B
    // cleans it up and re-enters A.
    director_->pushScene(b.get());
    director_->drawScene();
    EXPECT_EQ(since(start), (CallLog{"A onExit", "B onEnter", "B onEnterTransitionDidFinish", "B visit"}));

    start = log_.size();
    director_->popScene();
    director_->drawScene();
    EXPECT_EQ(since(start), (CallLog{"B onExit", "B cleanup", "A onEnter", "A onEnterTransitionDidFinish", "A visit"}));

    start = log_.size();
    // Outside a frame, popping the last scene ends the director straight away. A exits and is
    // cleaned up, and both the running scene and the view are cleared.
    director_->popScene();
    EXPECT_EQ(since(start), (CallLog{"A onExit", "A cleanup"}));
    EXPECT_EQ(director_->runningScene(), nullptr);
    EXPECT_EQ(director_->openGLView(), nullptr);
}

// The first pop ends the director at the end of the frame; until then the stack is empty, so a
// second pop has nothing to pop.
TEST_F(LMDirectorTest, SecondPopOfTheLastSceneInOneFrameNeedsARunningScene)
{
    auto scene = RecordingScene::make("S", log_);
    auto node = visitedNode(log_, "N");
    scene->addChild(node.get());
    LMDirector* director = director_;
    node->onTimer = [director] {
        director->popScene();
        EXPECT_LM_ASSERT(director->popScene(), "A running Scene is needed");
    };
    node->schedule(LM_SELECTOR(RecordingNode, tick));
    director_->runWithScene(scene.get());
    turn();
    runFor(0.1);

    // Only one tick ran, because the end asked for by the first pop took effect after that frame.
    // The node's cleanup is the last logged call.
    EXPECT_EQ(countStartingWith(log_, "N:tick"), 1);
    EXPECT_EQ(log_.back(), "N:cleanup (with parent)");
    EXPECT_EQ(director_->runningScene(), nullptr);
}

// Ending from inside the scheduler's tick must not purge the scheduler under its own feet, nor
// present the frame to a released view: the end waits for the frame to finish, which is drawn
// and presented as usual.
TEST_F(LMDirectorTest, EndFromATimerOrActionCallbackWaitsForTheEndOfTheFrame)
{
    // The same end is tried from a scheduled timer and from an action's step. The view is set
    // again only if the previous pass's end cleared it.
    for (const bool fromAction : {false, true}) {
        SCOPED_TRACE(fromAction ? "action" : "timer");
        LMDirector* director = LMDirector::sharedDirector();
        if (!director->openGLView())
            director->setOpenGLView(view_.get());
        view_->setDisplay(display_);
        log_.clear();
        auto scene = RecordingScene::make("S", log_);
        auto node = visitedNode(log_, "N");
        scene->addChild(node.get());
        const auto endDirector = [director] { director->end(); };
        if (fromAction) {
            node->runAction(steppingAction(log_, endDirector).get());
        } else {
            node->onTimer = endDirector;
            node->schedule(LM_SELECTOR(RecordingNode, tick));
        }
        director->runWithScene(scene.get());
        turn();
        const uint64_t presents = display_->presentCount();
        runFor(0.1);

        // In the first frame the scene enters and draws. In the second it ticks and ends inside
        // the tick, yet still visits and draws; only after that does the scene exit and clean up.
        CallLog expected{"S onEnter", "N:onEnter", "S onEnterTransitionDidFinish", "N:onEnterTransitionDidFinish",
                         "S visit", "N:visit", "N:draw", fromAction ? "A update 0" : "N:tick 0.000000", "S visit",
                         "N:visit", "N:draw", "S onExit", "N:onExit", "S cleanup", "N:cleanup (with parent)"};
        // The action's start is logged first, before anything enters.
        if (fromAction)
            expected.insert(expected.begin(), "A start");
        EXPECT_EQ(log_, expected);
        EXPECT_EQ(display_->presentCount(), presents + 1) << "the ending frame is presented";
        EXPECT_EQ(director->runningScene(), nullptr);
        EXPECT_EQ(director->openGLView(), nullptr);
        const uint64_t frames = director->totalFrames();
        runFor(0.1);
        EXPECT_EQ(display_->presentCount(), presents + 1) << "no frames after the end";
        EXPECT_EQ(director->totalFrames(), frames);
    }
}

TEST_F(LMDirectorTest, CachesAreDroppedWhenUnusedOnRequestAndAllAtTheEnd)
{
    const auto addTexture = [](const char* key) {
        // A one-pixel image, enough to make a texture cache entry under the given key.
        auto image = Image::imageWithPixels(1, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaNoneSkipLast, {1, 2, 3, 255});
        return LMTextureCache::sharedTextureCache()->addCGImage(image.get(), std::string(key));
    };
    LMRef<LMTexture2D> held = addTexture("held");
    addTexture("unused");
    // purgeCachedData drops only textures nothing else holds: the unheld one goes, and the one
    // this test holds stays.
    director_->purgeCachedData();
    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    EXPECT_EQ(cache->textureForKey("unused"), nullptr);
    EXPECT_EQ(cache->textureForKey("held"), held);

    LMSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        LMSpriteFrame::frameWithTexture(held.get(), RectMake(0, 0, 1, 1)).get(), "frame");
    LMAnimationCache::sharedAnimationCache()->addAnimation(LMAnimation::animation().get(), "walk");

    // end empties the texture, sprite-frame and animation caches, even of entries still held
    // elsewhere. The purges after it reset the shared caches for later tests.
    director_->end();
    EXPECT_EQ(LMTextureCache::sharedTextureCache()->textureForKey("held"), nullptr);
    EXPECT_EQ(LMSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("frame"), nullptr);
    EXPECT_EQ(LMAnimationCache::sharedAnimationCache()->animationByName("walk"), nullptr);
    LMTextureCache::purgeSharedTextureCache();
    LMSpriteFrameCache::purgeSharedSpriteFrameCache();
    LMAnimationCache::purgeSharedAnimationCache();
}

TEST_F(LMDirectorTest, PauseSlowsTheFramesAndStopsTheSchedulerUntilResume)
{
    auto scene = RecordingScene::make("S", log_);
    auto node = visitedNode(log_, "N");
    scene->addChild(node.get());
    node->scheduleUpdate();
    director_->setAnimationInterval(1.0 / 30);
    director_->runWithScene(scene.get());
    runFor(0.001);

    // A second pause changes nothing. While paused, the interval is 0.25 s whatever it was before,
    // so 1.1 s gives four frames and no update reaches the node.
    director_->pause();
    director_->pause();
    EXPECT_TRUE(director_->isPaused());
    EXPECT_DOUBLE_EQ(director_->animationInterval(), 0.25);
    const uint64_t frames = director_->totalFrames();
    log_.clear();
    runFor(1.1);
    EXPECT_EQ(director_->totalFrames() - frames, 4u);
    EXPECT_EQ(countStartingWith(log_, "N:update"), 0);

    // Five seconds pass on the clock while paused. resume restores the 1/30 s interval and keeps
    // that jump out of the next step.
    clock_->advance(5);
    director_->resume();
    EXPECT_FALSE(director_->isPaused());
    EXPECT_DOUBLE_EQ(director_->animationInterval(), 1.0 / 30);
    EXPECT_EQ(director_->dt(), 0.0f);
    director_->drawScene();
    EXPECT_EQ(director_->dt(), 0.0f) << "the step is measured from the resume, not from before the pause";
    EXPECT_EQ(countStartingWith(log_, "N:update"), 1);
}

TEST_F(LMDirectorTest, TimeStepFollowsTheWallClockAndIsNeverNegative)
{
    lmTimeValue now{100, 0};
    bool readable = true;
    // The wall clock is replaced by one that reports now and whether it could be read, so each
    // step sets both before calculateDeltaTime.
    director_->setWallClock([&](lmTimeValue& out) {
        out = now;
        return readable;
    });
    director_->calculateDeltaTime();

    struct Step {
        lmTimeValue next;
        bool readable;
        bool zeroRequested;
        float expected;
    };
    // Steps are differences of seconds plus microseconds. 100.0 to 100.5 gives 0.5, then 101.25
    // gives 0.75, and after the failed read, 101.0 to 101.1 gives 0.1.
    const Step steps[] = {
        {{100, 500000}, true, false, 0.5f},
        {{101, 250000}, true, false, 0.75f},
        {{101, 0}, true, false, 0.0f},        // backwards
        {{109, 0}, false, false, 0.0f},       // unreadable: the last reading stays
        {{101, 100000}, true, false, 0.1f},   // measured from the last good reading
        {{102, 0}, true, true, 0.0f},         // forced zero
        {{102, 200000}, true, false, 0.2f},
    };
    for (const Step& step : steps) {
        now = step.next;
        readable = step.readable;
        director_->setNextDeltaTimeZero(step.zeroRequested);
        director_->calculateDeltaTime();
        EXPECT_FLOAT_EQ(director_->dt(), step.expected) << step.next.seconds << "." << step.next.microseconds;
        // A zero request lasts one calculation: it reads false after every step.
        EXPECT_FALSE(director_->nextDeltaTimeZero());
    }
}

TEST_F(LMDirectorTest, FrameRateLabelChangesEverySeventhFrameAtSixtyFramesPerSecond)
{
    auto label = LMRef<RecordingLabel>::adopt(new RecordingLabel(log_));
    lmPixelFormat formatForLabel = kLMPixelFormatRGBA8888;
    LMDirector::setFrameRateLabelMaker([&] {
        // Records the default alpha format in force while the label is being made.
        formatForLabel = LMTexture2D::defaultAlphaPixelFormat();
        return LMRef<LMFrameRateLabel>(label);
    });
    LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatRGB565);
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, kWidth, kHeight), kEAGLColorFormatRGBA8);
    director_->setOpenGLView(view.get());
    LMDirector::setFrameRateLabelMaker({});
    ASSERT_EQ(director_->fpsLabel(), label.get());
    // The label is made with RGBA4444 as the default, and the caller's RGB565 is put back
    // afterwards.
    EXPECT_EQ(formatForLabel, kLMPixelFormatRGBA4444);
    EXPECT_EQ(LMTexture2D::defaultAlphaPixelFormat(), kLMPixelFormatRGB565) << "restored";
    LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatRGBA8888);
    director_->setDisplayFPS(true);

    // Starts the step measurement, so each of the 21 frames below has a 1/60 s step.
    director_->calculateDeltaTime();
    std::vector<size_t> changes;
    for (size_t frame = 1; frame <= 21; ++frame) {
        clock_->advance(kFrame);
        const size_t before = label->strings.size();
        director_->drawScene();
        if (label->strings.size() != before)
            changes.push_back(frame);
    }
    // The label text is replaced only on frames 7, 14 and 21, each time with 60.0, though the
    // label is drawn in every frame.
    EXPECT_EQ(changes, (std::vector<size_t>{7, 14, 21}));
    EXPECT_EQ(label->strings, (std::vector<std::string>{"60.0", "60.0", "60.0"}));
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "fps label"), 21);
}

TEST_F(LMDirectorTest, SetsTheGLDefaults)
{
    // Nothing here sets these values, so they come from the director setup the fixture did.
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0, 0, 0, 1}));
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);

    director_->setAlphaBlending(false);
    director_->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

std::vector<GLfloat> glMatrix(GLenum which)
{
    std::vector<GLfloat> m(16);
    glGetFloatv(which, m.data());
    return m;
}

void expectMatrixNear(const std::vector<GLfloat>& actual, const std::vector<GLfloat>& expected, float tolerance)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST_F(LMDirectorTest, ProjectionsSetTheViewportAndMatrices)
{
    const float w = kWidth;
    const float h = kHeight;
    director_->setProjection(kLMDirectorProjection2D);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // In 2D the viewport covers the whole 48 x 32 window. The projection is orthographic, mapping
    // x 0..48 and y 0..32 to -1..1 and scaling z by -1/1024, and the modelview is the identity.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 48, 32}));
    expectMatrixNear(glMatrix(GL_PROJECTION_MATRIX),
                     {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1.f / 1024, 0, -1, -1, 0, 1}, 1e-6f);
    expectMatrixNear(glMatrix(GL_MODELVIEW_MATRIX), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);

    director_->setProjection(kLMDirectorProjection3D);
    EXPECT_EQ(director_->projection(), kLMDirectorProjection3D);
    const float zEye = director_->getZEye();
    // The eye distance is the window height, 32, divided by 1.1566.
    EXPECT_EQ(zEye, static_cast<float>(32 / static_cast<double>(1.1566f)));
    // The eye looks straight down the z axis from above the window's centre.
    expectMatrixNear(glMatrix(GL_MODELVIEW_MATRIX), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w / 2, -h / 2, -zEye, 1},
                     1e-4f);
    // The perspective has a 60 degree vertical field, so f is the cotangent of 30 degrees. It uses
    // the window's aspect and near and far planes of 0.5 and 1500.
    const float f = 1 / std::tan(30 * 3.14159265f / 180);
    const auto projection = glMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(projection[0], f / (w / h), 1e-4);
    EXPECT_NEAR(projection[5], f, 1e-4);
    EXPECT_NEAR(projection[10], -(1500 + 0.5f) / (1500 - 0.5f), 1e-5);
    EXPECT_NEAR(projection[14], -2 * 1500 * 0.5f / (1500 - 0.5f), 1e-5);

    struct CountingDelegate : LMProjectionProtocol {
        void updateProjection() override { ++calls; }
        int calls = 0;
    };
    auto delegate = LMRef<CountingDelegate>::adopt(new CountingDelegate);
    director_->setProjectionDelegate(delegate.get());
    // The custom projection calls the delegate's updateProjection once per setProjection.
    director_->setProjection(kLMDirectorProjectionCustom);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(director_->projection(), kLMDirectorProjectionCustom);
}

TEST_F(LMDirectorTest, OrientationExchangesSizesAndConvertsPoints)
{
    struct Case {
        int orientation;
        Point toGL;
        Point toUI;
        Size winSize;
    };
    // Window 48 x 32 points; UI point (10.5, 3.25) and GL point (10.5, 3.25).
    const Case cases[] = {
        {1, {10.5, 28.75}, {10.5, 28}, {48, 32}},
        {2, {37.5, 3.25}, {37, 3.25}, {48, 32}},
        {3, {3.25, 10.5}, {3.25, 10.5}, {32, 48}},
        {4, {28.75, 37.5}, {44.75, 21.5}, {32, 48}},
        {7, {0, 0}, {0, 0}, {48, 32}},
    };
    // Orientation 1 flips y, giving 32 - 3.25 = 28.75 in GL. Orientations 3 and 4 swap the axes
    // and winSize's width and height, while the size in pixels never changes. Orientation 7 is
    // unknown: it is logged and converts to the origin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        CaptureLog capture;
        director_->setDeviceOrientation(c.orientation);
        EXPECT_EQ(director_->deviceOrientation(), c.orientation);
        EXPECT_EQ(capture.contains("Director: Unknown device orientation"), c.orientation == 7);
        EXPECT_EQ(director_->convertToGL({10.5, 3.25}), c.toGL);
        EXPECT_EQ(director_->convertToUI({10.5, 3.25}), c.toUI);
        EXPECT_EQ(director_->winSize(), c.winSize);
        EXPECT_EQ(director_->displaySizeInPixels(), SizeMake(48, 32));
    }
}

TEST_F(LMDirectorTest, ContentScaleDoublesThePixelsOfViewAndProjection)
{
    director_->setProjection(kLMDirectorProjection2D);
    // A factor of 2 doubles the pixel size to 96 x 64 while winSize stays in points. The view's
    // surface, the viewport and the presented frame take the new size only after a frame.
    director_->setContentScaleFactor(2);
    EXPECT_EQ(lmContentScaleFactor, 2);
    EXPECT_EQ(director_->winSize(), SizeMake(48, 32));
    EXPECT_EQ(director_->winSizeInPixels(), SizeMake(96, 64));
    EXPECT_EQ(view_->contentScaleFactor(), 2);

    turn();
    EXPECT_EQ(view_->surfaceSize(), SizeMake(96, 64));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 96);
    EXPECT_EQ(viewport[3], 64);
    EXPECT_EQ(display_->lastFrame().width, 96);
}

TEST_F(LMDirectorTest, RetinaDisplayNeedsADoubleScaleScreen)
{
    DeviceProfile profile = DeviceProfile::current();
    profile.screenScale = 1;
    DeviceProfile::setCurrent(profile);
    // On a scale-1 screen, turning retina off succeeds and turning it on fails, which leaves the
    // factor at 1.
    EXPECT_TRUE(director_->enableRetinaDisplay(false));
    EXPECT_FALSE(director_->enableRetinaDisplay(true));
    EXPECT_EQ(lmContentScaleFactor, 1);

    profile.screenScale = 2;
    DeviceProfile::setCurrent(profile);
    EXPECT_TRUE(director_->enableRetinaDisplay(true));
    EXPECT_EQ(lmContentScaleFactor, 2);
    EXPECT_TRUE(director_->enableRetinaDisplay(false));
    EXPECT_EQ(lmContentScaleFactor, 1);
    DeviceProfile::resetCurrent();
}

TEST_F(LMDirectorTest, DirectorTypeKeepsAnExistingDirector)
{
    // An unknown type asserts even while a director exists.
    EXPECT_LM_ASSERT(LMDirector::setDirectorType(9), "Unknown director type");
    director_->end();
    LMDirector::purgeSharedDirector();

    DeviceProfile profile = DeviceProfile::current();
    profile.systemVersion = "3.0.1";
    DeviceProfile::setCurrent(profile);
    // The display-link type is refused under system version 3.0.1 and accepted under 3.1.
    EXPECT_FALSE(LMDirector::setDirectorType(kLMDirectorTypeDisplayLink));
    profile.systemVersion = "3.1";
    DeviceProfile::setCurrent(profile);
    EXPECT_TRUE(LMDirector::setDirectorType(kLMDirectorTypeDisplayLink));
    DeviceProfile::resetCurrent();

    // This request returns true, yet sharedDirector still gives a display-link director.
    EXPECT_TRUE(LMDirector::setDirectorType(kLMDirectorTypeTimer));
    EXPECT_NE(dynamic_cast<LMDirectorDisplayLink*>(LMDirector::sharedDirector()), nullptr);
}

class SecondDirector : public LMDirectorTimer {};
class SecondConfiguration : public LMConfiguration {};

TEST_F(LMDirectorTest, MisuseFailsWithItsAssertion)
{
    // Constructing a second director or configuration while one is shared asserts, and the shared
    // one stays.
    EXPECT_LM_ASSERT(new SecondDirector, kSecondSingletonText);
    EXPECT_EQ(LMDirector::sharedDirector(), director_);
    LMConfiguration* configuration = LMConfiguration::sharedConfiguration();
    EXPECT_LM_ASSERT(new SecondConfiguration, kSecondSingletonText);
    EXPECT_EQ(LMConfiguration::sharedConfiguration(), configuration);

    auto scene = RecordingScene::make("S", log_);
    EXPECT_LM_ASSERT(director_->runWithScene(nullptr), "Argument must be non-nil");
    EXPECT_LM_ASSERT(director_->replaceScene(nullptr), "Argument must be non-nil");
    EXPECT_LM_ASSERT(director_->pushScene(nullptr), "Argument must be non-nil");
    EXPECT_LM_ASSERT(director_->popScene(), "A running Scene is needed");
    EXPECT_LM_ASSERT(director_->setOpenGLView(nullptr), "OpenGLView must be non-nil");

    director_->runWithScene(scene.get());
    // runWithScene has started the timer, so starting again asserts. After the first frame, a
    // second runWithScene asserts too.
    EXPECT_LM_ASSERT(director_->startAnimation(), "animationTimer must be nil. Calling startAnimation twice?");
    turn();
    EXPECT_LM_ASSERT(director_->runWithScene(scene.get()),
                     "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");

    director_->end();
    // After end the director has no view, so setting the GL defaults asserts.
    EXPECT_LM_ASSERT(director_->setGLDefaultValues(), "openGLView_ must be initialized");
}

TEST_F(LMDirectorTest, NodesConvertThroughTheDirector)
{
    // The free functions go through the shared director. With the window 32 points high, y 2 maps
    // to 30 in both directions.
    EXPECT_EQ(lmDirectorConvertToGL({5, 2}), PointMake(5, 30));
    EXPECT_EQ(lmDirectorConvertToUI({5, 2}), PointMake(5, 30));
}

} // namespace
