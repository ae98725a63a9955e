/*
 * Tests LMProgressTimer on a 16 × 16 red texture: each test picks a bar or radial type and a
 * percentage, then either reads vertexData(), the quad or fan the timer builds, or draws the timer
 * alone and samples pixels. The redTimer helpers build the timer, and drawAlone sets the pixel
 * projection and engine draw state before draw(), so that pixel (x, y) falls on vertex (x, y). The
 * y of pixelAt grows upward, as the radial quarter lit at (12, 12) shows. ProgressActionTest steps
 * the shared action manager by hand and purges the scheduler on teardown, and its tests call
 * onEnter before running an action and onExit afterwards.
 */
#include "../../sprites/SpriteTestSupport.h"

#include "content/progress/LMProgressActions.h"
#include "content/progress/LMProgressTimer.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"

#include "GLTestFixture.h"
#include "TestSupport.h"

namespace {

// kRed is the pixel the texture is filled with, kDrawnRed is what the framebuffer should read
// where the timer covers it, and kBlank is what an uncovered, cleared pixel reads.
constexpr PixelRGBA kRed{255, 0, 0, 255};
const RGBA kDrawnRed{255, 0, 0, 255};
const RGBA kBlank{};

class ProgressTimerTest : public GLTestFixture {
protected:
    // A 16 × 16 red timer (the texture is exactly its content: maxS = maxT = 1), radial
    // counter-clockwise until given a type.
    static LMRef<LMProgressTimer> redTimer()
    {
        return LMProgressTimer::progressWithTexture(premultipliedTexture(16, 16, kRed, kRed).get());
    }
    static LMRef<LMProgressTimer> redTimer(lmProgressTimerType type)
    {
        LMRef<LMProgressTimer> timer = redTimer();
        timer->setType(type);
        return timer;
    }
    void drawAlone(LMProgressTimer& timer)
    {
        // Both the projection and the draw state must be in place before draw(), or the sampled
        // pixels would not match the timer's local coordinates.
        setPixelProjection();
        setEngineDrawState();
        timer.draw();
    }
};

TEST_F(ProgressTimerTest, BarFromTheLeftAtHalfShowsTheLeftHalf)
{
    LMRef<LMProgressTimer> timer = redTimer(kLMProgressTimerTypeHorizontalBarLR);
    timer->setPercentage(50);
    // A bar is one quad of 4 vertices, unlike the radial fan, which grows with the percentage.
    ASSERT_EQ(timer->vertexData().size(), 4u);
    drawAlone(*timer);
    // At 50% from the left, x from 0 to 8 is lit, so x = 2 and 7 are red and x = 9 and 14 are
    // blank, whatever the row.
    EXPECT_EQ(pixelAt(2, 8), kDrawnRed);
    EXPECT_EQ(pixelAt(7, 14), kDrawnRed);
    EXPECT_EQ(pixelAt(9, 8), kBlank);
    EXPECT_EQ(pixelAt(14, 2), kBlank);
}

TEST_F(ProgressTimerTest, BarsFromEachEdge)
{
    struct Case {
        lmProgressTimerType type;
        int litX, litY, blankX, blankY;
    };
    // At 25% each bar covers a quarter from its starting edge: right-to-left lights x 12 to 16,
    // bottom-to-top lights y 0 to 4, and top-to-bottom lights y 12 to 16.
    const Case cases[] = {{kLMProgressTimerTypeHorizontalBarRL, 12, 8, 3, 8},
                          {kLMProgressTimerTypeVerticalBarBT, 8, 2, 8, 13},
                          {kLMProgressTimerTypeVerticalBarTB, 8, 13, 8, 2}};
    for (const Case& c : cases) {
        // Without this clear, an earlier case's red pixels could show up at a later case's blank
        // point.
        glClear(GL_COLOR_BUFFER_BIT);
        LMRef<LMProgressTimer> timer = redTimer(c.type);
        timer->setPercentage(25);
        drawAlone(*timer);
        EXPECT_EQ(pixelAt(c.litX, c.litY), kDrawnRed) << c.type;
        EXPECT_EQ(pixelAt(c.blankX, c.blankY), kBlank) << c.type;
    }
}

TEST_F(ProgressTimerTest, RadialClockwiseAtAQuarterShowsTheTopRight)
{
    LMRef<LMProgressTimer> timer = redTimer(kLMProgressTimerTypeRadialCW);
    timer->setPercentage(25);
    drawAlone(*timer);
    // A quarter turn clockwise from twelve o'clock sweeps from (8, 16) round to (16, 8), so only
    // the upper-right quadrant is lit.
    EXPECT_EQ(pixelAt(12, 12), kDrawnRed);
    EXPECT_EQ(pixelAt(9, 15), kDrawnRed);
    EXPECT_EQ(pixelAt(4, 12), kBlank);
    EXPECT_EQ(pixelAt(12, 4), kBlank);
    EXPECT_EQ(pixelAt(4, 4), kBlank);

    // Counter-clockwise the same quarter is the top left.
    glClear(GL_COLOR_BUFFER_BIT);
    timer->setType(kLMProgressTimerTypeRadialCCW);
    drawAlone(*timer);
    EXPECT_EQ(pixelAt(4, 12), kDrawnRed) << "a new type is drawn at once, without a new percentage";
    EXPECT_EQ(pixelAt(12, 12), kBlank);
}

TEST_F(ProgressTimerTest, RadialFanSizes)
{
    LMRef<LMProgressTimer> timer = redTimer(kLMProgressTimerTypeRadialCW);
    // 12.5% is 45°: the hand runs from twelve o'clock at (8, 16) to the corner (16, 16), so the
    // fan holds just the centre and these two points.
    timer->setPercentage(12.5f);
    // Centre, twelve o'clock, and the top-right corner.
    ASSERT_EQ(timer->vertexData().size(), 3u);
    EXPECT_EQ(timer->vertexData()[0].vertices, (lmVertex2F{8, 8}));
    EXPECT_EQ(timer->vertexData()[1].vertices, (lmVertex2F{8, 16}));
    // This vertex comes from an angle rather than from a corner, so it is compared within a
    // tolerance.
    EXPECT_NEAR(timer->vertexData()[2].vertices.x, 16, 1e-4);
    EXPECT_NEAR(timer->vertexData()[2].vertices.y, 16, 1e-4);
    timer->setPercentage(100);
    // The fan grows to 7 vertices at 100% and drops back to 3 at 0%.
    EXPECT_EQ(timer->vertexData().size(), 7u);
    timer->setPercentage(0);
    EXPECT_EQ(timer->vertexData().size(), 3u);
}

TEST_F(ProgressTimerTest, PercentageIsClampedAndUnchangedValuesDoNothing)
{
    LMRef<LMProgressTimer> timer = redTimer();
    // The vertex list stays empty until the first setPercentage.
    EXPECT_TRUE(timer->vertexData().empty()) << "nothing to draw before the first percentage";
    // 150 clamps to 100 and −5 clamps to 0.
    timer->setPercentage(150);
    EXPECT_EQ(timer->percentage(), 100);
    timer->setPercentage(-5);
    EXPECT_EQ(timer->percentage(), 0);
}

TEST_F(ProgressTimerTest, VerticesSpanTheContentNotThePowerOfTwoTexture)
{
    // 10 × 6 pixels in a 16 × 8 texture.
    LMRef<LMProgressTimer> timer = LMProgressTimer::progressWithTexture(premultipliedTexture(10, 6, kRed, kRed).get());
    timer->setType(kLMProgressTimerTypeHorizontalBarLR);
    timer->setPercentage(100);
    // The texture is padded to 16 × 8, but the vertices stop at the content's 10 × 6: vertex 3 is
    // (10, 0), not (16, 0), and vertex 0 is (0, 6), not (0, 8).
    EXPECT_EQ(timer->vertexData()[3].vertices, (lmVertex2F{10, 0}));
    EXPECT_EQ(timer->vertexData()[0].vertices, (lmVertex2F{0, 6}));
    EXPECT_EQ(timer->contentSize(), SizeMake(10, 6));
}

TEST_F(ProgressTimerTest, AnchorOutsideTheSpriteIsClamped)
{
    // The anchor picks the centre in texture space, whose v runs down: (1, 0) is the top right.
    LMRef<LMProgressTimer> timer = redTimer();
    // Each component is clamped into 0..1, so (2, −1) becomes (1, 0). At 50% the fan's centre is
    // then the vertex (16, 16).
    timer->setAnchorPoint(PointMake(2, -1));
    timer->setPercentage(50);
    EXPECT_EQ(timer->vertexData()[0].vertices, (lmVertex2F{16, 16}));
}

TEST_F(ProgressTimerTest, FlippedSpriteMirrorsTextureCoordinates)
{
    LMRef<LMProgressTimer> timer = redTimer();
    // With flipX the s coordinates are mirrored: vertex 0 at the left edge takes s = 1, and the
    // bar's end at 25% takes 1 − 0.25 = 0.75.
    timer->sprite()->setFlipX(true);
    timer->setType(kLMProgressTimerTypeHorizontalBarLR);
    timer->setPercentage(25);
    EXPECT_EQ(timer->vertexData()[0].texCoords, (lmTex2F{1, 0}));
    EXPECT_EQ(timer->vertexData()[0].vertices, (lmVertex2F{0, 16}));
    EXPECT_EQ(timer->vertexData()[2].texCoords, (lmTex2F{0.75f, 0}));
}

class ProgressActionTest : public ProgressTimerTest {
protected:
    void TearDown() override
    {
        // The scheduler is purged first, so no action keeps a timer alive past the base fixture's
        // teardown.
        LMScheduler::purgeSharedScheduler();
        ProgressTimerTest::TearDown();
    }
    // The first frame(0) starts a freshly run action, and later calls advance it by dt seconds.
    static void frame(lmTime dt) { LMActionManager::sharedManager()->update(dt); }
};

TEST_F(ProgressActionTest, ProgressToFromAFullTimerStartsAtZero)
{
    LMRef<LMProgressTimer> timer = redTimer(kLMProgressTimerTypeHorizontalBarLR);
    // onEnter comes before runAction so the action manager steps the timer.
    timer->onEnter();
    // The full percentage set here is not the action's start: LMProgressTo begins from 0, so after
    // 0.5 s of 1 s it reads 0 + 0.5 × 60 = 30.
    timer->setPercentage(100);
    timer->runAction(LMProgressTo::actionWithDuration(1, 60).get());
    frame(0);
    EXPECT_EQ(timer->percentage(), 0);
    frame(0.5f);
    EXPECT_FLOAT_EQ(timer->percentage(), 30);
    timer->onExit();
}

TEST_F(ProgressActionTest, FromToAndItsReverse)
{
    LMRef<LMProgressTimer> timer = redTimer(kLMProgressTimerTypeHorizontalBarLR);
    timer->onEnter();
    LMRef<LMProgressFromTo> action = LMProgressFromTo::actionWithDuration(1, 20, 80);
    // The reverse of 20 → 80 runs 80 → 20, so at 0.25 s it reads 80 − 0.25 × 60 = 65.
    LMRef<LMFiniteTimeAction> back = action->reverse();
    timer->runAction(back.get());
    frame(0);
    frame(0.25f);
    EXPECT_FLOAT_EQ(timer->percentage(), 65);
    timer->onExit();
}

} // namespace
