/*
 * Tests of scene transitions run by the director on a virtual clock with frames of 1/60 s. They
 * check the order of scene life-cycle calls, that touch dispatching is off while a transition runs
 * and comes back on afterwards, and that every transition kind ends with the incoming scene
 * running and reset. They also check pixels and positions for several kinds at chosen moments.
 * Scenes are single full-window colour layers, and pixelAt reads the drawn frame back for
 * comparison.
 */
#include "../director/DirectorFixture.h"
#include "../director/RecordingNodes.h"

#include "content/grid/LMGrid.h"
#include "scenes/LMLayerColor.h"
#include "transitions/LMTransitionFades.h"
#include "transitions/LMTransitionFlips.h"
#include "transitions/LMTransitionMoves.h"
#include "transitions/LMTransitionPageTurn.h"
#include "transitions/LMTransitionRadial.h"
#include "transitions/LMTransitionTiles.h"

#include "TestSupport.h"

#include <cmath>
#include <functional>

namespace {

using Pixel = FrameImage::Pixel;
using MakeTransition = std::function<LMRef<LMTransitionScene>(lmTime, LMScene*)>;

constexpr lmColor4B kBlue{0, 0, 255, 255};
constexpr lmColor4B kGreen{0, 255, 0, 255};

// Scenes of one full-window colour under the 2D projection; frames of 1/60 s on the virtual clock.
class TransitionTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        director_->setProjection(kLMDirectorProjection2D);
    }

    static LMRef<LMScene> colourScene(lmColor4B colour)
    {
        LMRef<LMScene> scene = LMScene::node();
        scene->addChild(LMLayerColor::layerWithColor(colour).get());
        return scene;
    }
    // Runs `first` and waits until it is on screen.
    void start(LMScene* first)
    {
        director_->runWithScene(first);
        // 0.05 s covers three frames of 1/60 s, which is enough for the first scene to be drawn.
        runFor(0.05);
    }
    // Hands the transition to the director, then runs until its actions have run `seconds`:
    // the switch takes a frame and an action's first step drops its frame's time.
    void runTransition(LMScene* transition, double seconds)
    {
        director_->replaceScene(transition);
        // For example, 0.25 s gives 2/60 + 0.25 + 0.001 ≈ 0.2843 s. The extra millisecond puts the
        // run just past the last frame it needs rather than exactly on it.
        runFor(2.0 / 60 + seconds + 0.001);
    }
    // Transitions switch touch dispatching off, so this switch shows whether one is still in
    // effect.
    bool touchesOn() const { return LMTouchDispatcher::sharedDispatcher()->dispatchEvents(); }
};

const LMGridBase* gridOf(const LMNode* node)
{
    // The result is null when the node has no grid or its grid is not an LMGridBase.
    return dynamic_cast<const LMGridBase*>(node->grid());
}

void expectNear(Pixel actual, Pixel expected, int tolerance)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    // Alpha is not compared, only the three colour channels.
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// --- The mechanism -------------------------------------------------------------------------------

struct LifeCase {
    const char* name;
    bool push;
    CallLog expected;
};

TEST_F(TransitionTest, ScenesGetTheirLifeCycleCallsInOrderAndTouchesStayOffMeanwhile)
{
    // A replace ends with the outgoing scene's cleanup. A push keeps the outgoing scene, so its
    // case has no cleanup line.
    const LifeCase cases[] = {
        {"replace", false,
         {"in onEnter", "out onExit (not running)", "in onEnterTransitionDidFinish", "out cleanup (not running)"}},
        {"push", true, {"in onEnter", "out onExit (not running)", "in onEnterTransitionDidFinish"}},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        LMRef<RecordingScene> out = RecordingScene::make("out", log);
        LMRef<RecordingScene> in = RecordingScene::make("in", log);
        start(out.get());
        auto fade = LMTransitionFade::transitionWithDuration(0.5f, in.get());
        // Creating a fade does not by itself turn touches off; at this point the earlier scene's
        // touches are already off.
        EXPECT_FALSE(touchesOn());
        log.clear();
        c.push ? director_->pushScene(fade.get()) : director_->replaceScene(fade.get());
        runFor(0.3);
        EXPECT_EQ(director_->runningScene(), fade.get());
        EXPECT_FALSE(touchesOn());
        runFor(0.3);
        // Visit lines depend on how many frames ran, so only the life-cycle calls are compared.
        std::erase_if(log, [](const std::string& line) { return line.ends_with("visit"); });
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(director_->runningScene(), in.get());
        EXPECT_TRUE(touchesOn());
        // The director is ended and its clock, view and projection set again, so the next case
        // starts in the state SetUp leaves.
        director_->end();
        runFor(0.05);
        fade = nullptr;
        RunLoop::main()->setClock(clock_);
        director_->setOpenGLView(view_.get());
        director_->setProjection(kLMDirectorProjection2D);
    }
}

TEST_F(TransitionTest, DroppedOrReplacedBeforeItFinishesTheTransitionTurnsTouchesBackOn)
{
    start(colourScene(kBlue).get());
    // A transition that is made but never handed to the director leaves touches on.
    LMTransitionFade::transitionWithDuration(1, colourScene(kGreen).get());
    EXPECT_TRUE(touchesOn());

    LMRef<LMScene> out(director_->runningScene());
    auto move = LMTransitionMoveInL::transitionWithDuration(0.5f, colourScene(kGreen).get());
    runTransition(move.get(), 0.2);
    EXPECT_FALSE(touchesOn());
    // Replacing the transition before it finishes turns touches back on.
    director_->replaceScene(colourScene(kBlue).get());
    runFor(0.05);
    EXPECT_TRUE(touchesOn());
    // The incoming scene's move still ends, but the dropped transition neither resets the
    // scenes nor stays scheduled.
    runFor(0.5);
    EXPECT_TRUE(out->visible());
    // A retain count of 1 means only the test's `move` still holds the dropped transition.
    EXPECT_EQ(move->retainCount(), 1u);
}

TEST_F(TransitionTest, WithoutARunningSceneTheTransitionStartsFromAnEmptyOne)
{
    LMRef<LMScene> in = colourScene(kGreen);
    director_->runWithScene(LMTransitionFade::transitionWithDuration(0.2f, in.get()).get());
    runFor(0.4);
    EXPECT_EQ(director_->runningScene(), in.get());
    // (24, 16) is the centre of the 48 × 32 window; it shows only the incoming green.
    expectNear(pixelAt(24, 16), {0, 255, 0, 255}, 0);
}

TEST_F(TransitionTest, AMissingOrRunningSceneAsIncomingSceneFailsItsAssertion)
{
    LMRef<LMScene> first = colourScene(kBlue);
    start(first.get());
    CaptureLog quiet;
    EXPECT_LM_ASSERT(LMTransitionFade::transitionWithDuration(1, nullptr), "Argument scene must be non-nil");
    EXPECT_LM_ASSERT(LMTransitionFade::transitionWithDuration(1, first.get()),
                     "Incoming scene must be different from the outgoing scene");
}

// --- Every kind -----------------------------------------------------------------------------------

template <class Kind, class... Extra>
MakeTransition maker(Extra... extra)
{
    // The extra arguments are captured by value and passed after the duration and scene. Wrapping
    // the result in LMRef<LMTransitionScene> lets every kind share one function type.
    return [=](lmTime duration, LMScene* scene) { return LMRef<LMTransitionScene>(Kind::transitionWithDuration(duration, scene, extra...)); };
}

struct KindCase {
    const char* name;
    MakeTransition make;
};

TEST_F(TransitionTest, EveryKindEndsWithTheIncomingSceneRunningResetAndTheOutgoingOneExitedOnce)
{
    const KindCase cases[] = {
        {"RotoZoom", maker<LMTransitionRotoZoom>()},
        {"JumpZoom", maker<LMTransitionJumpZoom>()},
        {"MoveInL", maker<LMTransitionMoveInL>()},
        {"MoveInR", maker<LMTransitionMoveInR>()},
        {"MoveInT", maker<LMTransitionMoveInT>()},
        {"MoveInB", maker<LMTransitionMoveInB>()},
        {"SlideInL", maker<LMTransitionSlideInL>()},
        {"SlideInR", maker<LMTransitionSlideInR>()},
        {"SlideInT", maker<LMTransitionSlideInT>()},
        {"SlideInB", maker<LMTransitionSlideInB>()},
        {"ShrinkGrow", maker<LMTransitionShrinkGrow>()},
        {"FlipX", maker<LMTransitionFlipX>(1)},
        {"FlipY", maker<LMTransitionFlipY>(0)},
        {"FlipAngular", maker<LMTransitionFlipAngular>(1)},
        {"ZoomFlipX", maker<LMTransitionZoomFlipX>(0)},
        {"ZoomFlipY", maker<LMTransitionZoomFlipY>(1)},
        {"ZoomFlipAngular", maker<LMTransitionZoomFlipAngular>(0)},
        {"Fade", maker<LMTransitionFade>(lmColor3B{255, 0, 0})},
        {"CrossFade", maker<LMTransitionCrossFade>()},
        {"TurnOffTiles", maker<LMTransitionTurnOffTiles>()},
        {"SplitCols", maker<LMTransitionSplitCols>()},
        {"SplitRows", maker<LMTransitionSplitRows>()},
        {"FadeTR", maker<LMTransitionFadeTR>()},
        {"FadeBL", maker<LMTransitionFadeBL>()},
        {"FadeUp", maker<LMTransitionFadeUp>()},
        {"FadeDown", maker<LMTransitionFadeDown>()},
        {"PageTurn", maker<LMTransitionPageTurn>(false)},
        {"PageTurn backwards", maker<LMTransitionPageTurn>(true)},
        {"RadialCCW", maker<LMTransitionRadialCCW>()},
        {"RadialCW", maker<LMTransitionRadialCW>()},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        LMRef<RecordingScene> out = RecordingScene::make("out", log);
        out->addChild(LMLayerColor::layerWithColor(kBlue).get());
        LMRef<LMScene> in = colourScene(kGreen);
        // The first case has no running scene, so it must use runWithScene; each later case
        // replaces the previous case's scene.
        director_->runningScene() ? director_->replaceScene(out.get()) : director_->runWithScene(out.get());
        runFor(0.05);
        LMRef<LMTransitionScene> transition = c.make(0.5f, in.get());
        runTransition(transition.get(), 0.5);
        runFor(0.05);
        ASSERT_EQ(director_->runningScene(), in.get());
        // children() may be null, which counts as no children.
        EXPECT_EQ(transition->children() ? transition->children()->count() : 0u, 0u);
        EXPECT_TRUE(in->visible());
        EXPECT_EQ(in->position(), (Point{0, 0}));
        EXPECT_EQ(in->scale(), 1);
        EXPECT_EQ(in->rotation(), 0);
        EXPECT_TRUE(out->visible());
        // The outgoing scene exits exactly once, however the kind swaps the scenes.
        EXPECT_EQ(countStartingWith(log, "out onExit"), 1);
        expectNear(pixelAt(24, 16), {0, 255, 0, 255}, 0);
        EXPECT_TRUE(touchesOn());
    }
}

// --- Kinds in pixels and positions -----------------------------------------------------------------

TEST_F(TransitionTest, FadeToRedCoversTheOutgoingSceneAtHalfTimeThenUncoversTheIncomingOne)
{
    start(colourScene(kBlue).get());
    runTransition(LMTransitionFade::transitionWithDuration(1, colourScene(kGreen).get(), lmColor3B{255, 0, 0}).get(), 0.25);
    // At 0.25 s into a 1 s fade, the blue is half covered by red, giving about (128, 0, 128). At
    // 0.5 s the picture is full red, and at 0.75 s red gives way to green, giving about (128, 128,
    // 0).
    expectNear(pixelAt(24, 16), {128, 0, 128, 255}, 12);
    EXPECT_FALSE(touchesOn());
    runFor(0.25);
    expectNear(pixelAt(24, 16), {255, 0, 0, 255}, 10);
    runFor(0.25);
    expectNear(pixelAt(24, 16), {128, 128, 0, 255}, 12);
    // Touches stay off until the whole second has passed.
    EXPECT_FALSE(touchesOn());
}

TEST_F(TransitionTest, CrossFadeMidpointMixesTheScenesAboutEvenly)
{
    start(colourScene(kBlue).get());
    runTransition(LMTransitionCrossFade::transitionWithDuration(1, colourScene(kGreen).get()).get(), 0.5);
    const Pixel mid = pixelAt(24, 16);
    // Halfway through, the green and blue channels each come out near half of 255.
    EXPECT_NEAR(mid.g, 128, 20);
    EXPECT_NEAR(mid.b, 128, 20);
}

TEST_F(TransitionTest, SlideInLStartsHalfAPointShortOfTheWindowAndMovesBothScenesTogether)
{
    LMRef<LMScene> out = colourScene(kBlue);
    LMRef<LMScene> in = colourScene(kGreen);
    start(out.get());
    auto slide = LMTransitionSlideInL::transitionWithDuration(1, in.get());
    EXPECT_FALSE(slide->isInSceneOnTop());
    director_->replaceScene(slide.get());
    // One frame and a millisecond is enough for the switch frame, so the scenes are at their
    // starting places.
    runFor(1.0 / 60 + 0.001);
    // The incoming scene starts half a point short of a full window to the left: -47.5 for the
    // 48-point width.
    EXPECT_EQ(in->position(), (Point{-(kWidth - 0.5), 0}));
    runFor(0.5);
    const double moved = out->position().x;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, kWidth - 0.5);
    // Both scenes move by the same distance, so the incoming one stays exactly kWidth - 0.5 to the
    // left of the outgoing one.
    EXPECT_NEAR(in->position().x, moved - (kWidth - 0.5), 1e-4);
    // The outgoing scene, on top, covers the window right of where it now starts.
    const int edge = static_cast<int>(std::ceil(moved));
    expectNear(pixelAt(edge - 2, 16), {0, 255, 0, 255}, 0);
    expectNear(pixelAt(edge + 1, 16), {0, 0, 255, 255}, 0);
}

TEST_F(TransitionTest, TileTransitionsUseTwelveRowsAndColumnsByTheWindowsAspect)
{
    start(colourScene(kBlue).get());
    LMRef<LMScene> in = colourScene(kGreen);
    LMScene* out = director_->runningScene();
    runTransition(LMTransitionTurnOffTiles::transitionWithDuration(1, in.get()).get(), 0.1);
    // 0.1 s into the transition, the outgoing scene carries a grid.
    ASSERT_NE(gridOf(out), nullptr);
    // 48 × 32: 12 × 1.5 columns.
    EXPECT_EQ(gridOf(out)->gridSize().x, 18);
    EXPECT_EQ(gridOf(out)->gridSize().y, 12);
}

TEST_F(TransitionTest, PageTurnUsesALandscapeGridOnALandscapeWindowAndDrawsTheTurningPageOnTop)
{
    LMRef<LMScene> out = colourScene(kBlue);
    start(out.get());
    auto forwards = LMTransitionPageTurn::transitionWithDuration(1, colourScene(kGreen).get(), false);
    auto backwards = LMTransitionPageTurn::transitionWithDuration(1, colourScene(kGreen).get(), true);
    EXPECT_FALSE(forwards->isInSceneOnTop());
    EXPECT_TRUE(backwards->isInSceneOnTop());
    runTransition(forwards.get(), 0.1);
    ASSERT_NE(gridOf(out.get()), nullptr);
    // The page turn uses 16 × 12 here, unlike the tile kinds' 18 × 12.
    EXPECT_EQ(gridOf(out.get())->gridSize().x, 16);
    EXPECT_EQ(gridOf(out.get())->gridSize().y, 12);
}

TEST_F(TransitionTest, RadialWipeAtAQuarterShowsTheOutgoingPictureOnlyInTheQuarterBeforeTwelve)
{
    // Blue with a red band along the top, so that a capture drawn upside down shows.
    LMRef<LMScene> out = colourScene(kBlue);
    LMRef<LMLayerColor> band = LMLayerColor::layerWithColor({255, 0, 0, 255}, kWidth, kHeight / 4);
    band->setPosition({0, kHeight * 3 / 4});
    out->addChild(band.get());
    start(out.get());
    // At 0.75 of the one-second wipe, only a quarter of the outgoing picture is still shown.
    runTransition(LMTransitionRadialCCW::transitionWithDuration(1, colourScene(kGreen).get()).get(), 0.75);
    // Frame rows from the bottom: the top-left quarter is the sector from twelve back to nine o'clock.
    expectNear(pixelAt(12, 28), {255, 0, 0, 255}, 0);
    expectNear(pixelAt(12, 20), {0, 0, 255, 255}, 0);
    // The top-right quarter and both bottom quarters show the incoming green.
    expectNear(pixelAt(36, 28), {0, 255, 0, 255}, 0);
    expectNear(pixelAt(12, 8), {0, 255, 0, 255}, 0);
    expectNear(pixelAt(36, 8), {0, 255, 0, 255}, 0);
}

} // namespace
