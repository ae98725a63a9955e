// The social screens the scene makes at start-up, shown on the root view controller as a host
// would, and closed through the scene.
#include "SceneControlsFixture.h"

namespace {

// Each test starts from a started scene, because SetUp calls start(); present() and
// engineStopped() are shared helpers built on the layer, the host's root view controller and the
// director singleton.
class HelloWorldSocialTest : public SceneControlsFixture {
protected:
    void SetUp() override { start(); }

    // Presents the screen with the engine stopped under it, as the mail composer is shown.
    FacebookViewController& present()
    {
        // The screen is the one the layer built at start-up; presenting it here does not create
        // it.
        FacebookViewController* screen = layer_->fVC();
        EXPECT_NE(screen, nullptr);
        layer_->stopLumara();
        host_->rootViewController()->presentViewController(screen, false);
        // A single pass of the main run loop lets the presentation be processed before the caller
        // inspects the screen.
        RunLoop::main()->runOnce();
        return *screen;
    }

    // Reads the paused flag of the shared director, which stopLumara sets and the scene clears
    // when the screen closes.
    bool engineStopped() const { return LMDirector::sharedDirector()->isPaused(); }
};

TEST_F(HelloWorldSocialTest, TheScreenShowsTheCanvasAndSaysTheServiceCannotBeReached)
{
    ASSERT_TRUE(waitForSketch());
    FacebookViewController& screen = present();
    // The cast compares the pointers at the SocialShareParent base, which is the type the screen
    // stores as its parent.
    EXPECT_EQ(screen.parent(), static_cast<SocialShareParent*>(layer_));
    ASSERT_TRUE(screen.targetImage());
    // The target image is the canvas captured at the layer's own size.
    EXPECT_EQ(screen.targetImage()->size(), layer_->size());
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->presentationTitle(), FacebookClient::kUnavailableText);
}

TEST_F(HelloWorldSocialTest, ClosingRestartsTheEngineAfterTheTransitionAndSketchesAgainWhenAsked)
{
    ASSERT_TRUE(waitForSketch());
    const int runsBefore = layer_->sketchRunsStarted();
    // Cancelling dismisses the screen at once, but the engine restart waits for kDismissFbDelay.
    present().cancelButtonPressed();
    EXPECT_EQ(host_->rootViewController()->presentedViewController(), nullptr);
    // Stopping 0.05 s short of the delay shows that the engine is still paused; the next 0.1 s
    // passes the delay by 0.05 s.
    runFor(HelloWorld::kDismissFbDelay - 0.05);
    EXPECT_TRUE(engineStopped());
    runFor(0.1);
    EXPECT_FALSE(engineStopped());
    EXPECT_NE(layer_->finalSprite3(), nullptr) << "nothing changed: the sketch stays";
    // Without a refresh request, no new sketch run starts.
    EXPECT_EQ(layer_->sketchRunsStarted(), runsBefore);

    const int runs = layer_->sketchRunsStarted();
    // With the flag set, the delayed restart clears it and starts a new sketch run.
    layer_->setNeedsRefresh(true);
    present().cancelButtonPressed();
    runFor(HelloWorld::kDismissFbDelay + 0.05);
    EXPECT_FALSE(engineStopped());
    EXPECT_FALSE(layer_->needsRefresh());
    EXPECT_GT(layer_->sketchRunsStarted(), runs) << "the sketch is made again";
}

TEST_F(HelloWorldSocialTest, AnUploadThatTimedOutTakesTheOverlayAwayAndSaysSo)
{
    frame();  // the first sketch's run, under its overlay
    ASSERT_TRUE(layer_->progressShown());
    layer_->timerExpired();
    EXPECT_FALSE(layer_->progressShown());
    EXPECT_TRUE(host_->glLayerView()->isUserInteractionEnabled());
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->presentationTitle(), "Connection to Facebook timed out.");
    EXPECT_EQ(question()->buttonTitles(), std::vector<std::string>{"OK"});
    ASSERT_TRUE(waitForSketch());
}

TEST_F(HelloWorldSocialTest, TheShortMessageScreenWaitsInItsNavigationControllerAndClosesThroughTheScene)
{
    TwitterViewController* form = layer_->tVC();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(layer_->navController(), nullptr);
    // The form sits on top of its navigation controller, so it is the navigation controller that
    // gets presented below, not the form.
    EXPECT_EQ(layer_->navController()->topViewController(), form);
    EXPECT_EQ(form->parent(), static_cast<SocialShareParent*>(layer_));

    layer_->stopLumara();
    host_->rootViewController()->presentViewController(layer_->navController(), false);
    form->cancelButtonPressed();
    EXPECT_EQ(host_->rootViewController()->presentedViewController(), nullptr);
    // Closing through the scene uses the same kDismissFbDelay before the engine restarts.
    runFor(HelloWorld::kDismissFbDelay + 0.05);
    EXPECT_FALSE(engineStopped());
}

} // namespace
