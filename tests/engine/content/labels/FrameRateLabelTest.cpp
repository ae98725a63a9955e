#include "../../director/DirectorFixture.h"

#include "content/labels/LMFrameRateAtlasLabel.h"
#include "scenes/LMScene.h"

namespace {

class FrameRateLabelTest : public DirectorFixture {
protected:
    void TearDown() override
    {
        LMDirector::setFrameRateLabelMaker({});
        DirectorFixture::TearDown();
    }
};

// The figures come from the bundle's fps_images.png, drawn by resources/fonts.
TEST_F(FrameRateLabelTest, ShowsFiguresWhenEnabled)
{
    LMFrameRateAtlasLabel::install();
    director_->setGLDefaultValues();
    auto* label = static_cast<LMFrameRateAtlasLabel*>(director_->fpsLabel());
    ASSERT_TRUE(label) << "fps_images.png is missing from the bundle";
    EXPECT_EQ(label->label()->texture()->pixelFormat(), kLMPixelFormatRGBA4444);
    director_->runWithScene(LMScene::node().get());
    director_->setDisplayFPS(true);
    director_->calculateDeltaTime();
    for (int frame = 0; frame < 8; ++frame) {
        clock_->advance(1.0 / 60);
        director_->drawScene();
    }
    EXPECT_EQ(label->label()->string(), "60.0");
    // "6" lights its top segment (cell rows 2..3 from the top, 20..21 from the bottom) and "0" its
    // left ones; between the figures and above them stays black.
    int lit = 0;
    for (int x = 0; x < 48; ++x)
        lit += pixelAt(x, 21).r > 128 ? 1 : 0;
    EXPECT_GT(lit, 8);
    EXPECT_EQ(pixelAt(1, 21).r, 0);
    EXPECT_EQ(pixelAt(8, 28).r, 0);
}

} // namespace
