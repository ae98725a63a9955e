// The sketch scene draws while its pipeline has work and stops drawing once the sketch shows
// and nothing changes; a change starts it again at once.

#include "SceneFixture.h"

#include "director/LMDirectorIOS.h"

namespace {

class SketchIdleTest : public SceneFixture {
protected:
    static uint64_t drawn() { return static_cast<LMDirectorIOS*>(LMDirector::sharedDirector())->drawnFrames(); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

TEST_F(SketchIdleTest, AShownSketchDrawsNothingMoreUntilThePaperChanges)
{
    start();
    ASSERT_TRUE(waitForSketch());
    frames(3);
    const uint64_t idle = drawn();
    frames(20);
    EXPECT_EQ(drawn(), idle) << "a still sketch";
    EXPECT_FALSE(layer_->needsFrame());

    ASSERT_TRUE(layer_->changePaper(22));
    layer_->checkNeedsRefresh();  // as when the paper panel has closed
    EXPECT_TRUE(layer_->needsFrame()) << "the pipeline has a new run to start";
    frame();
    EXPECT_EQ(drawn(), idle + 1);
    ASSERT_TRUE(waitForSketch());
    EXPECT_GT(layer_->sketchRunsStarted(), 1);
}

// Paint mode shows the sketch and the paint layer as they are: once a stroke is drawn nothing
// more is drawn until the next touch.
TEST_F(SketchIdleTest, PaintModeDrawsNothingMoreAfterAStroke)
{
    start();
    ASSERT_TRUE(waitForSketch());
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    layer_->paintButton();
    ASSERT_EQ(layer_->currentMode(), 1);
    frames(60);  // the paint panel's slide
    // The hand arrow nudges for as long as it shows; with it out of sight nothing else moves.
    layer_->helperArrow()->stopAllActions();
    stroke({60, 100}, {{80, 100}, {140, 100}});
    frames(3);
    const uint64_t idle = drawn();
    frames(20);
    EXPECT_EQ(drawn(), idle) << "a still canvas in paint mode";
    EXPECT_FALSE(layer_->needsFrame());
}

} // namespace
