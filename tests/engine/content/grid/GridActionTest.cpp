/*
 * Tests grid effect actions on a bare node in a 48 x 32 window. Starting an effect gives the node
 * a grid, and each update sets that grid's vertices or tiles for the given time. Amplitude
 * wrappers scale the amplitude rate of the effect they wrap. Most tests call startWithTarget and
 * update directly instead of going through the action manager, so each expected vertex is an exact
 * value for one chosen time. The remaining tests cover grid reuse, stop-grid, tiled grids,
 * reversal and the assertions raised for wrong sizes or a missing amplitude.
 */
#include "GridTestSupport.h"

#include "content/grid/LMGrid3DEffects.h"
#include "content/grid/LMGridAction.h"
#include "nodes/LMNode.h"

#include "TestSupport.h"

#include <cmath>

namespace {

// The window is 48 x 32 pixels, so a grid's own texture content is 48 x 32 as well.
class GridActionTest : public GridFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the director and GL view exist before the node is made.
        GridFixture::SetUp();
        node_ = LMNode::node();
    }

    // Runs the action on the node through the action manager for `frames` frames of `dt`.
    void run(LMAction* action, int frames, lmTime dt)
    {
        LMActionManager* manager = LMActionManager::sharedManager();
        manager->addAction(action, node_.get(), false);
        for (int i = 0; i < frames; ++i)
            manager->update(dt);
    }

    // Null when the node has no grid or has a grid of another kind, such as a tiled grid.
    LMGrid3D* grid() const { return dynamic_cast<LMGrid3D*>(node_->grid()); }

    LMRef<LMNode> node_;
};

TEST_F(GridActionTest, WavesRunThroughTheActionManagerWithinTheirAmplitude)
{
    // Five waves of amplitude 40 over a 15 x 10 grid lasting 1 s. After the first frame the node
    // has an active grid and vertex (0,0) still has z 0.
    auto waves = LMWaves3D::actionWithWaves(5, 40, {15, 10}, 1);
    run(waves.get(), 1, 0.1f);
    ASSERT_TRUE(grid());
    EXPECT_TRUE(grid()->active());
    EXPECT_EQ(grid()->vertex({0, 0}).z, 0);
    // Twelve more frames of 0.1 s take the action past its 1 s duration, and at every frame each
    // vertex stays within the amplitude of 40.
    for (int frame = 0; frame < 12; ++frame) {
        LMActionManager::sharedManager()->update(0.1f);
        for (const lmVertex3F& v : grid()->vertices())
            ASSERT_LE(std::fabs(v.z), 40);
    }
    EXPECT_TRUE(waves->isDone());
    EXPECT_TRUE(grid()->active()) << "the last distortion stays until a stop-grid action";
}

TEST_F(GridActionTest, EffectsMoveVerticesAsTimePasses)
{
    struct Case {
        const char* name;
        LMRef<LMGrid3DAction> effect;
        lmTime time;
        lmGridSize position;
        lmVertex3F expected;
    };
    // sin(pi) in single precision is just below 0, so a finished flip lifts by one pixel.
    const float pi = 3.14159265f;
    // Each case starts its own effect on the same node and reads one vertex at one time. A flip
    // uses a 1 x 1 grid, so its vertices are the window corners at 0 or 48 and 0 or 32.
    const Case cases[] = {
        {"flip x, start", LMFlipX3D::actionWithDuration(1), 0, {0, 0}, {0, 0, 0}},
        {"flip x, end, left", LMFlipX3D::actionWithDuration(1), 1, {0, 0}, {48, 0, 1}},
        {"flip x, end, right", LMFlipX3D::actionWithDuration(1), 1, {1, 1}, {0, 32, -1}},
        {"flip x, middle", LMFlipX3D::actionWithDuration(1), 0.5f, {0, 1}, {48 - 48 * std::cos(pi / 4), 32, 12}},
        {"flip y, end, bottom", LMFlipY3D::actionWithDuration(1), 1, {1, 0}, {48, 32, 1}},
        {"flip y, end, top", LMFlipY3D::actionWithDuration(1), 1, {0, 1}, {0, 0, -1}},
        {"waves 3d", LMWaves3D::actionWithWaves(1, 10, {2, 2}, 1), 0.25f, {1, 1}, {24, 16, 10 * std::sin(pi / 2 + 0.4f)}},
        {"page turn, start", LMPageTurn3D::actionWithSize({2, 2}, 1), 0, {2, 2}, {48, 32, 0.5f}},
        {"page turn, end", LMPageTurn3D::actionWithSize({2, 2}, 1), 1, {2, 0}, {0, std::sqrt(48.0f * 48 + 381.25f * 381.25f) - 381.25f, 0.5f}},
        {"liquid keeps its border", LMLiquid::actionWithWaves(2, 10, {2, 2}, 1), 0.3f, {2, 1}, {48, 16, 0}},
        {"twirl without amplitude", LMTwirl::actionWithPosition({24, 16}, 1, 0, {2, 2}, 1), 0.3f, {0, 2}, {0, 32, 0}},
        {"ripple outside its radius", LMRipple3D::actionWithPosition({0, 0}, 10, 1, 5, {2, 2}, 1), 0.3f, {1, 1}, {24, 16, 0}},
        // Worked out from the formulas with the grid's vertices 24 x 16 pixels apart.
        {"twirl, corner", LMTwirl::actionWithPosition({24, 16}, 1, 1, {2, 2}, 1), 0.1f, {0, 0}, {1.41135f, -1.93747f, 0}},
        {"twirl, edge", LMTwirl::actionWithPosition({24, 16}, 1, 1, {2, 2}, 1), 0.1f, {2, 1}, {47.95855f, 17.40987f, 0}},
        {"ripple, centre", LMRipple3D::actionWithPosition({24, 16}, 30, 1, 5, {2, 2}, 1), 0.1f, {1, 1}, {24, 16, -2.33867f}},
        {"ripple, near its rim", LMRipple3D::actionWithPosition({24, 16}, 30, 1, 5, {2, 2}, 1), 0.1f, {0, 1}, {0, 16, 0.18839f}},
        {"liquid, inner vertex", LMLiquid::actionWithWaves(2, 10, {2, 2}, 1), 0.3f, {1, 1}, {16.36756f, 8.90831f, 0}},
        {"lens", LMLens3D::actionWithPosition({24, 16}, 20, {2, 2}, 1), 0.1f, {1, 0}, {24, 0, 4.53784f}},
        // Horizontal waves use the x the vertical waves have just moved.
        {"waves, both", LMWaves::actionWithWaves(1, 10, true, true, {2, 2}, 1), 0.1f, {1, 1}, {31.09169f, 24.07107f, 0}},
        {"waves, vertical", LMWaves::actionWithWaves(1, 10, false, true, {2, 2}, 1), 0.1f, {1, 1}, {31.09169f, 16, 0}},
        {"waves, horizontal", LMWaves::actionWithWaves(1, 10, true, false, {2, 2}, 1), 0.1f, {1, 1}, {24, 23.63244f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.effect->startWithTarget(node_.get());
        c.effect->update(c.time);
        lmVertex3F v = c.effect->vertex(c.position);
        // A tolerance of 1e-3 on each axis is enough for expected values given to five decimals.
        EXPECT_NEAR(v.x, c.expected.x, 1e-3);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3);
        EXPECT_NEAR(v.z, c.expected.z, 1e-3);
    }
}

TEST_F(GridActionTest, PageTurnCurlsTheRightSideUpAndOver)
{
    // A 4 x 4 grid has 5 x 5 vertices, so (4,0) is the bottom-right corner.
    auto turn = LMPageTurn3D::actionWithSize({4, 4}, 1);
    turn->startWithTarget(node_.get());
    turn->update(0.5f);
    lmVertex3F corner = turn->vertex({4, 0});
    // Halfway through, that corner lies left of the window edge and sits above the flat z of 0.5
    // the page turn starts from, as in the start case of the table.
    EXPECT_LT(corner.x, 48);
    EXPECT_GT(corner.z, 0.5f);
    for (const lmVertex3F& v : grid()->vertices())
        EXPECT_GE(v.z, 0.5f);
}

TEST_F(GridActionTest, FlipsTakeOnlyASingleCell)
{
    // A flip with any grid other than 1 x 1 asserts as soon as it is created.
    EXPECT_LM_ASSERT(LMFlipX3D::actionWithSize({2, 1}, 1), "FlipX3D: Grid size must be (1,1)");
}

TEST_F(GridActionTest, AmplitudeActionsRampTheEffectsRate)
{
    struct Case {
        // A factory rather than a ready-made wrapper, so that every case wraps a fresh waves
        // effect.
        LMRef<LMAmplitudeAction> (*make)(LMActionInterval*);
        lmTime time;
        float rate;
    };
    auto accelDeccel = [](LMActionInterval* e) -> LMRef<LMAmplitudeAction> {
        return LMAccelDeccelAmplitude::actionWithAction(e, 1);
    };
    auto accel = [](LMActionInterval* e) -> LMRef<LMAmplitudeAction> {
        auto a = LMAccelAmplitude::actionWithAction(e, 1);
        // With rate 2 the cases follow time squared, so t 0.5 gives an amplitude rate of 0.25 and
        // t 1 gives 1.
        a->setRate(2);
        return a;
    };
    auto deccel = [](LMActionInterval* e) -> LMRef<LMAmplitudeAction> {
        return LMDeccelAmplitude::actionWithAction(e, 1);
    };
    // Accel-deccel rises to 1 at the midpoint and falls back to 0 at the end, with 0.25 giving
    // 0.5. Deccel starts at 1 and falls, with 0.75 giving 0.25.
    const Case cases[] = {
        {accelDeccel, 0, 0}, {accelDeccel, 0.25f, 0.5f}, {accelDeccel, 0.5f, 1}, {accelDeccel, 1, 0},
        {accel, 0.5f, 0.25f}, {accel, 1, 1},          {deccel, 0, 1},           {deccel, 0.75f, 0.25f},
    };
    for (const Case& c : cases) {
        auto waves = LMWaves3D::actionWithWaves(1, 40, {2, 2}, 1);
        auto ramp = c.make(waves.get());
        ramp->startWithTarget(node_.get());
        ramp->update(c.time);
        // The rate is read back from the inner waves effect, not from the wrapper.
        EXPECT_FLOAT_EQ(waves->getAmplitudeRate(), c.rate) << "t = " << c.time;
    }

    auto inner = LMWaves3D::actionWithWaves(1, 4, {2, 2}, 1);
    // The copy keeps rate 2 and wraps a new LMWaves3D instead of sharing the original inner
    // effect.
    LMRef<LMAction> copy = accel(inner.get())->copy();
    auto* copied = dynamic_cast<LMAccelAmplitude*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->rate(), 2);
    EXPECT_NE(copied->inner(), inner.get());
    EXPECT_TRUE(dynamic_cast<LMWaves3D*>(copied->inner()));
}

TEST_F(GridActionTest, AmplitudeAroundAnEffectWithoutAmplitudeFailsAtItsFirstUpdate)
{
    // Creating the wrapper around a flip, which has no amplitude, succeeds; only the first update
    // asserts.
    auto ramp = LMAccelAmplitude::actionWithAction(LMFlipX3D::actionWithDuration(1).get(), 1);
    ramp->startWithTarget(node_.get());
    EXPECT_LM_ASSERT(ramp->update(0.5f), "IntervalAction (Amplitude): Abstract class needs implementation");
}

TEST_F(GridActionTest, LensRecomputesOnlyAfterItMoved)
{
    // On a 4 x 4 grid the step is 12 x 8, so vertex (2,2) sits under the centre (24,16) and (2,1)
    // at (24,8) lies 8 pixels below it, inside radius 20.
    auto lens = LMLens3D::actionWithPosition({24, 16}, 20, {4, 4}, 1);
    lens->startWithTarget(node_.get());
    lens->update(0.1f);
    const float bulge = lens->vertex({2, 2}).z;
    EXPECT_EQ(bulge, 0) << "no bulge right under the centre";
    EXPECT_GT(lens->vertex({2, 1}).z, 0);

    // Flattens the vertex by hand; any later recomputation of the lens would make it bulge again.
    lens->setVertex({2, 1}, {0, 0, 0});
    lens->update(0.2f);
    // Setting the same position again does not count as a move.
    lens->setPosition({24, 16});
    lens->update(0.3f);
    EXPECT_EQ(lens->vertex({2, 1}).z, 0) << "unchanged position: nothing recomputed";

    // Moving the centre to the origin forces a recomputation. (2,1) at (24,8) is about 25 pixels
    // away, outside radius 20, while (0,1) at (0,8) is inside it.
    lens->setPosition({0, 0});
    lens->update(0.4f);
    EXPECT_EQ(lens->vertex({2, 1}).z, 0) << "old bulge is gone";
    EXPECT_GT(lens->vertex({0, 1}).z, 0);
}

TEST_F(GridActionTest, ShakyMovesEveryVertexWithinItsRange)
{
    // A zero range with z shaking off is refused, and the factory returns null.
    EXPECT_FALSE(LMShaky3D::actionWithRange(0, false, {2, 2}, 1));
    // Range 4 with z on: each offset on every axis stays between -4 and 3 inclusive.
    auto shaky = LMShaky3D::actionWithRange(4, true, {3, 3}, 1);
    shaky->startWithTarget(node_.get());
    bool moved = false;
    for (int frame = 0; frame < 20; ++frame) {
        shaky->update(0.5f);
        for (int64_t i = 0; i <= 3; ++i)
            for (int64_t j = 0; j <= 3; ++j) {
                lmVertex3F v = shaky->vertex({i, j});
                lmVertex3F o = shaky->originalVertex({i, j});
                for (float d : {v.x - o.x, v.y - o.y, v.z - o.z}) {
                    ASSERT_GE(d, -4);
                    ASSERT_LE(d, 3);
                    // Records whether any axis of any vertex moved at all over the twenty updates.
                    moved = moved || d != 0;
                }
            }
    }
    EXPECT_TRUE(moved);
}

TEST_F(GridActionTest, ReuseGridKeepsTheDistortionAndStopGridEndsIt)
{
    // Distorts the grid with waves at t 0.25, so vertex (1,1) differs from its original.
    auto waves = LMWaves3D::actionWithWaves(1, 10, {2, 2}, 1);
    waves->startWithTarget(node_.get());
    waves->update(0.25f);
    LMGrid3D* first = grid();
    const lmVertex3F distorted = first->vertex({1, 1});

    // With one reuse pending, the next grid action of the same size and kind keeps the grid, takes
    // the distorted vertices as its originals and uses the count up.
    auto reuse = LMReuseGrid::actionWithTimes(1);
    reuse->startWithTarget(node_.get());
    auto next = LMGrid3DAction::actionWithSize({2, 2}, 1);
    next->startWithTarget(node_.get());
    EXPECT_EQ(grid(), first);
    EXPECT_EQ(first->originalVertex({1, 1}), distorted);
    EXPECT_EQ(first->reuseGrid(), 0);

    // Without a reuse count a new grid replaces the old one.
    next->startWithTarget(node_.get());
    EXPECT_NE(grid(), first);

    // With a reuse count pending, a grid action of another size or another grid kind asserts
    // instead of replacing the grid.
    reuse->startWithTarget(node_.get());
    auto otherSize = LMGrid3DAction::actionWithSize({3, 2}, 1);
    EXPECT_LM_ASSERT(otherSize->startWithTarget(node_.get()), "GridBase: Cannot reuse grid");
    auto otherKind = LMTiledGrid3DAction::actionWithSize({2, 2}, 1);
    EXPECT_LM_ASSERT(otherKind->startWithTarget(node_.get()), "GridBase: Cannot reuse grid");

    // Stop-grid leaves the grid on the node but makes it inactive.
    LMStopGrid::action()->startWithTarget(node_.get());
    EXPECT_FALSE(grid()->active());
}

TEST_F(GridActionTest, TiledActionGivesATiledGridAndReversePlaysBackwards)
{
    auto tiled = LMTiledGrid3DAction::actionWithSize({3, 2}, 1);
    // Before start there is no grid, and reading a tile gives an all-zero quad instead of failing.
    EXPECT_EQ(tiled->tile({0, 0}).tr, (lmVertex3F{})) << "no grid yet";
    tiled->startWithTarget(node_.get());
    auto* tiles = dynamic_cast<LMTiledGrid3D*>(node_->grid());
    ASSERT_TRUE(tiles);
    // Tile (2,1) of a 3 x 2 grid is the top-right cell, so its tr corner is the window corner.
    EXPECT_EQ(tiled->originalTile({2, 1}).tr, (lmVertex3F{48, 32, 0}));

    auto flip = LMFlipX3D::actionWithDuration(1);
    // A flip's reverse starts where the flip ends, so at time 0 vertex (0,0) is already at x 48.
    auto back = flip->reverse();
    back->startWithTarget(node_.get());
    back->update(0);
    EXPECT_NEAR(grid()->vertex({0, 0}).x, 48, 1e-3);
}

}  // namespace
