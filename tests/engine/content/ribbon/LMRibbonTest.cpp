#include "content/ribbon/LMMotionStreak.h"
#include "content/ribbon/LMRibbon.h"
#include "textures/LMTextureCache.h"

#include "image/Image.h"
#include "GLTestFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr lmColor4B kRed{255, 0, 0, 255};

class RibbonTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        std::filesystem::create_directories(directory_);
        std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        LMRef<Image> white = Image::imageWithPixels(8, 8, 8, 32, 32, ColorModel::RGB, kImageAlphaPremultipliedLast,
                                                    std::move(pixels));
        ASSERT_TRUE(white->writePNGToFile(image_));
    }
    void TearDown() override
    {
        LMTextureCache::purgeSharedTextureCache();
        std::filesystem::remove_all(directory_);
        GLTestFixture::TearDown();
    }
    LMRef<LMRibbon> ribbon(float fade, float length = 16)
    {
        return LMRibbon::ribbonWithWidth(8, image_, length, kRed, fade);
    }
    // Draws the ribbon, which works out the points' colours.
    void draw(LMRibbon& ribbon)
    {
        setPixelProjection();
        setEngineDrawState();
        ribbon.draw();
    }
    static GLubyte alphaOf(const LMRibbonSegment& segment, uint64_t point) { return segment.colors[point * 8 + 3]; }

    std::string directory_ = uniqueTempPath("ribbon-test");
    std::string image_ = directory_ + "/white.png";
};

TEST_F(RibbonTest, SecondPointMakesTheFirstQuad)
{
    LMRef<LMRibbon> strip = ribbon(1);
    ASSERT_TRUE(strip);
    strip->addPointAt(PointMake(8, 16), 8);
    EXPECT_EQ(strip->segments()[0]->end, 0u);
    strip->addPointAt(PointMake(40, 16), 8);
    const LMRibbonSegment& segment = *strip->segments()[0];
    ASSERT_EQ(segment.end, 2u);
    // Half width 4 across the path, which runs along +x: the first vertex of a pair to the
    // left (r = angle of the way back + 90° = 270°), the second to the right. The texture
    // advances 32 / 16 = 2.
    EXPECT_NEAR(segment.verts[1], 20, 1e-4);
    EXPECT_NEAR(segment.verts[4], 12, 1e-4);
    EXPECT_NEAR(segment.verts[6], 40, 1e-4);
    EXPECT_FLOAT_EQ(segment.coords[5], 2);

    // Never updated: the ribbon is drawn in its constant colour.
    draw(*strip);
    EXPECT_EQ(pixelAt(24, 16), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(24, 24), (RGBA{}));
}

TEST_F(RibbonTest, PointsFadeOverTheFadeTime)
{
    LMRef<LMRibbon> strip = ribbon(4);
    strip->update(1);
    strip->addPointAt(PointMake(0, 0), 8);
    strip->addPointAt(PointMake(10, 0), 8); // slot 0 made at time 0, slot 1 at time 1
    strip->update(1);
    draw(*strip);
    const LMRibbonSegment& segment = *strip->segments()[0];
    EXPECT_EQ(alphaOf(segment, 0), 127) << "half the fade time";
    EXPECT_EQ(alphaOf(segment, 1), 191);
    strip->update(2.5f);
    draw(*strip);
    EXPECT_EQ(alphaOf(segment, 0), 0);
    EXPECT_EQ(segment.begin, 1u);
}

TEST_F(RibbonTest, ZeroFadeTimeAndTextureLengthStayFinite)
{
    LMRef<LMRibbon> strip = ribbon(0, 0);
    strip->update(0.5f);
    strip->addPointAt(PointMake(0, 0), 8);
    strip->addPointAt(PointMake(10, 0), 8);
    draw(*strip);
    const LMRibbonSegment& segment = *strip->segments()[0];
    EXPECT_EQ(alphaOf(segment, 1), 255) << "added this instant";
    EXPECT_EQ(alphaOf(segment, 0), 0);
    EXPECT_TRUE(std::isfinite(segment.coords[5]));
    EXPECT_TRUE(std::isfinite(segment.coords[1]));
}

TEST_F(RibbonTest, FullSegmentsRollOverAndAreRecycledOnceFaded)
{
    LMRef<LMRibbon> strip = ribbon(1);
    strip->update(0.01f);
    for (int i = 0; i <= 50; ++i)
        strip->addPointAt(PointMake(i, 0), 8);
    // 51 points: the first only starts the path, the other 50 plus the starting slot fill 50
    // slots and one more in a second segment that repeats the first one's last point.
    ASSERT_EQ(strip->segments().size(), 2u);
    const LMRibbonSegment& first = *strip->segments()[0];
    const LMRibbonSegment& second = *strip->segments()[1];
    EXPECT_EQ(first.end, 50u);
    EXPECT_EQ(second.end, 2u);
    EXPECT_FLOAT_EQ(second.verts[0], first.verts[49 * 6]);
    EXPECT_FLOAT_EQ(second.coords[1], first.coords[49 * 4 + 1]);

    strip->update(5);
    draw(*strip); // every point of the first segment fades: begin reaches 50
    draw(*strip); // ... and the next draw marks it finished
    EXPECT_TRUE(first.finished);
    strip->addPointAt(PointMake(60, 0), 8);
    EXPECT_EQ(strip->segments().size(), 1u);
    EXPECT_EQ(strip->deletedSegments().size(), 1u);
}

TEST_F(RibbonTest, StreakAddsPointsOnlyPastItsMinimumSegment)
{
    LMRef<LMMotionStreak> streak = LMMotionStreak::streakWithFade(1, 10, image_, 8, 16, kRed);
    ASSERT_TRUE(streak);
    const LMRibbonSegment& segment = *streak->ribbon()->segments()[0];
    for (double x : {4, 8, 12, 16, 20}) {
        streak->setPosition(PointMake(x, 0));
        streak->update(0.1f);
    }
    EXPECT_EQ(segment.end, 0u) << "one point so far, at 12";
    streak->setPosition(PointMake(23, 0));
    streak->update(0.1f);
    EXPECT_EQ(segment.end, 2u);
    EXPECT_EQ(streak->ribbon()->position(), PointMake(-23, 0)) << "the ribbon stays put in the world";
}

} // namespace
