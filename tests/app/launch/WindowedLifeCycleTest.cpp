// The launched application in a real window (Xvfb when no display is set), handled as a window
// manager does: minimised the engine stands still and the sound device sleeps, restored it draws
// again, sounds play and the resume counts; closed over paint the program asks first (an eraser on
// a clean canvas leaves none); Escape answers a question as its cancel button, or an alert's only
// button, does.

#include "LaunchFixture.h"

#include "../../platform/window/ServerWindows.h"
#include "../../platform/window/SyntheticInput.h"
#include "../../platform/window/XServer.h"
#include "../../sound/echora/audio/SourceProgress.h"

#include "scene/HelloWorld.h"

#include "app/DesktopLifeCycle.h"
#include "echora/SimpleAudioEngine.h"
#include "ui/PresentationRegistry.h"
#include "window/SDLDisplay.h"
#include "HangLimit.h"


#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 320, kHeight = 480;

using synthetic::click;
using synthetic::pressKey;

class WindowedLifeCycleTest : public LaunchFixture {
protected:
    void TearDown() override
    {
        SimpleAudioEngine::end();
        lifeCycle_.reset();
        if (window_)
            window_->setRootWindow(nullptr);
        window_ = nullptr;
        LaunchFixture::TearDown();
    }

    // Launches in a window of its own, at magnification 1; false when there is none here.
    bool launchInWindow(grafonaAppDelegate::SceneFactory factory = {})
    {
        if (!XServer::unavailableReason().empty())
            return false;
        // The sketch scene builds its panels from the bundle's layouts.
        std::filesystem::create_directory_symlink(std::string(GRAFONA_BUNDLE_DIR) + "/layouts", bundlePath() + "/layouts");
        launch(DeviceClass::Phone, {}, std::move(factory));
        window_ = SDLDisplay::open("Grafona", {kWidth, kHeight}, 1);
        if (!window_)
            return false;
        window_->setRootWindow(delegate_->window());
        delegate_->glView()->setDisplay(window_);
        lifeCycle_ = std::make_unique<DesktopLifeCycle>(*window_);
        runFor(0.1);  // the scene runs from the first frame on
        return true;
    }

    // The window's events and a frame's time on the run loop, again and again until `done` or
    // `limit` of real time, then a little longer for events that come late.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool reached = false;
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            window_->update();
            runFor(1.0 / 60);
            reached = done();
            std::this_thread::sleep_for(5ms);
        }
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(5ms);
            window_->update();
        }
        return reached;
    }

    ApplicationState state() const { return Application::sharedApplication().applicationState(); }

    uint64_t framesOver(double seconds)
    {
        const uint64_t before = director()->totalFrames();
        runFor(seconds);
        window_->update();
        return director()->totalFrames() - before;
    }

    HelloWorld* scene() const { return HelloWorld::layerOfScene(director()->runningScene()); }

    // Closes the window as its title bar's button does; answers whether the question came up.
    bool closeAndSeeTheQuestion()
    {
        EXPECT_TRUE(askServerWindowToClose(kWidth, kHeight));
        return pumpUntil([&] { return window_->questionPanel().isShown() || window_->quitRequested(); }) &&
               window_->questionPanel().isShown();
    }

    void answer(const std::string& button)
    {
        for (const QuestionPanel::Button& shown : window_->questionPanel().buttons()) {
            if (shown.title == button)
                click({RectGetMidX(shown.frame), RectGetMidY(shown.frame)});
        }
        window_->update();
        runFor(0.5);
        window_->update();
    }

    void pressEscape()
    {
        pressKey(SDLK_ESCAPE);
        window_->update();
        runFor(0.5);
        window_->update();
    }

    LMRef<SDLDisplay> window_;
    std::unique_ptr<DesktopLifeCycle> lifeCycle_;
};

TEST_F(WindowedLifeCycleTest, MinimisedTheEngineStandsStillAndTheSoundSleepsRestoredBothGoOnAndTheResumeCounts)
{
    if (!launchInWindow())
        GTEST_SKIP() << "no window here";
    EXPECT_GT(framesOver(0.2), 10u);
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), 0);
    SimpleAudioEngine::end();  // an engine an earlier test opened
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    const std::string scribble = std::string(GRAFONA_BUNDLE_DIR) + "/newscribble.wav";
    audio->preloadEffect(scribble);

    ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, Iconify::Both));
    ASSERT_TRUE(pumpUntil([&] { return state() == ApplicationState::Background; }));
    EXPECT_TRUE(director()->isPaused());
    EXPECT_TRUE(defaults()->boolForKey("enteredBackground"));
    const uint64_t presents = window_->presentCount();
    EXPECT_EQ(framesOver(1), 0u) << "a minimised window draws nothing";
    EXPECT_EQ(window_->presentCount(), presents);
    const uint32_t waiting = audio->playEffect(scribble);
    ASSERT_LT(waiting, ECPlayMuted);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(sourceHasPlayed(waiting)) << "minimised, the sound device mixes nothing";

    ASSERT_TRUE(restoreServerWindow(kWidth, kHeight));
    ASSERT_TRUE(pumpUntil([&] { return state() == ApplicationState::Active; }));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_GT(framesOver(0.2), 10u);
    EXPECT_TRUE(pumpUntil([&] { return sourceHasPlayed(waiting); })) << "the sound asked for while minimised plays on return";
    const uint32_t later = audio->playEffect(scribble);
    EXPECT_TRUE(pumpUntil([&] { return sourceHasPlayed(later); })) << "and a sound played after it";
    EXPECT_EQ(defaults()->integerForKey("aboutCount2"), 1) << "the restore is a resume";
    EXPECT_EQ(defaults()->integerForKey("activeCount"), 1);
    EXPECT_FALSE(defaults()->boolForKey("enteredBackground"));
}

TEST_F(WindowedLifeCycleTest, ClosingOverPaintAsksAndCancelKeepsTheProgramAndThePaint)
{
    if (!launchInWindow(HelloWorld::scene))
        GTEST_SKIP() << "no window here";
    ASSERT_NE(scene(), nullptr);
    scene()->setPaintPresent(true);

    ASSERT_TRUE(closeAndSeeTheQuestion());
    const QuestionPanel& panel = window_->questionPanel();
    EXPECT_EQ(panel.title(), "Discard your painting?");
    ASSERT_EQ(panel.buttons().size(), 2u);
    EXPECT_EQ(panel.buttons()[0].title, "Cancel");
    EXPECT_EQ(panel.buttons()[1].title, "Discard");
    EXPECT_FALSE(window_->quitRequested());

    // A second close while the question is up asks nothing more.
    ASSERT_TRUE(askServerWindowToClose(kWidth, kHeight));
    pumpUntil([] { return PresentationRegistry::shared().count() > 1; }, 300ms);
    EXPECT_EQ(PresentationRegistry::shared().count(), 1u);

    answer("Cancel");
    EXPECT_FALSE(window_->questionPanel().isShown());
    EXPECT_FALSE(window_->quitRequested());
    EXPECT_TRUE(scene()->paintPresent());
    EXPECT_GT(framesOver(0.2), 0u) << "the program goes on";

    ASSERT_TRUE(closeAndSeeTheQuestion()) << "asked again at the next close";
    answer("Discard");
    EXPECT_TRUE(window_->quitRequested());
}

TEST_F(WindowedLifeCycleTest, EscapeChoosesTheCancelButtonOrAnAlertsOnlyButton)
{
    if (!launchInWindow(HelloWorld::scene))
        GTEST_SKIP() << "no window here";
    ASSERT_NE(scene(), nullptr);
    const QuestionPanel& panel = window_->questionPanel();

    // The photo-source sheet stops the engine; its "Cancel" starts it again.
    scene()->cameraButton();
    window_->update();
    ASSERT_TRUE(panel.isShown());
    ASSERT_TRUE(director()->isPaused());
    pressEscape();
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(director()->isPaused());
    EXPECT_GT(framesOver(0.2), 0u);

    // The photo library's one-time explanation has only "Ok", which Escape chooses.
    scene()->cameraButton();
    window_->update();
    answer("Use Photo from Library");
    ASSERT_TRUE(panel.isShown());
    ASSERT_EQ(panel.title(), "Allow access to your Photo Library");
    pressEscape();
    EXPECT_FALSE(panel.isShown());

    // Closing over paint: Escape is "Cancel", the program and the paint stay.
    scene()->setPaintPresent(true);
    ASSERT_TRUE(closeAndSeeTheQuestion());
    pressEscape();
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(window_->quitRequested());
    EXPECT_TRUE(scene()->paintPresent());
}

TEST_F(WindowedLifeCycleTest, ErasingACleanCanvasLeavesNothingToAskAboutAtClose)
{
    if (!launchInWindow(HelloWorld::scene))
        GTEST_SKIP() << "no window here";
    HelloWorld* layer = scene();
    ASSERT_NE(layer, nullptr);
    defaults()->setBool("paintHint", true);
    ASSERT_TRUE(pumpUntil([&] { return layer->finalSprite3() && !layer->sketching(); }));
    layer->paintButton();
    ASSERT_EQ(layer->currentMode(), 1);
    runFor(HelloWorld::kPaintButtonLock + 0.05);
    layer->paintViewController()->button5Pressed();
    synthetic::drag({40, 200}, {280, 200});
    window_->pumpEvents();
    ASSERT_TRUE(layer->eraserHasBeenUsed()) << "the mouse erased";
    EXPECT_FALSE(layer->paintPresent());
    layer->paintButton();
    ASSERT_EQ(layer->currentMode(), 0);
    EXPECT_FALSE(closeAndSeeTheQuestion());
    EXPECT_TRUE(window_->quitRequested());
}

TEST_F(WindowedLifeCycleTest, ClosingWithoutPaintQuitsAtOnce)
{
    if (!launchInWindow(HelloWorld::scene))
        GTEST_SKIP() << "no window here";
    ASSERT_NE(scene(), nullptr);
    ASSERT_FALSE(scene()->paintPresent());
    EXPECT_FALSE(closeAndSeeTheQuestion());
    EXPECT_TRUE(window_->quitRequested());
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
}

} // namespace
