/*
 * Tests tiled grid effects, in which each cell is its own quad that can move, lift, shrink or
 * vanish. The effects covered are split rows and columns, the fade-outs, tile waves and jumps,
 * turn-off, shuffle, shaky and shattered tiles. Most tests start an effect on a bare node, update
 * it at chosen times and read tiles back from the node's LMTiledGrid3D; a tile counts as hidden
 * when all four corners are zero. Random effects are pinned by a seed or by calling std::srand
 * before their draws, so their orders and offsets can be reproduced.
 */
#include "GridTestSupport.h"

#include "content/grid/LMTiledGridEffects.h"
#include "nodes/LMNode.h"

#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>

namespace {

// The window is 48 x 32 pixels, so a grid's own texture content is 48 x 32 as well.
class TiledGridEffectTest : public GridFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the director and GL view exist before the node is made.
        GridFixture::SetUp();
        node_ = LMNode::node();
    }

    // Null when the node has no grid or has a grid that is not tiled.
    LMTiledGrid3D* grid() const { return dynamic_cast<LMTiledGrid3D*>(node_->grid()); }

    // The tiles of a started effect at time t.
    std::vector<lmQuad3> tilesAt(LMTiledGrid3DAction* effect, lmTime t)
    {
        // update writes into the node's grid, so the returned vector holds the tiles as they stand
        // after time t.
        effect->update(t);
        return grid()->vertices();
    }

    // Positions (i, j) of the tiles whose corners were all collapsed to the origin.
    std::set<std::pair<int64_t, int64_t>> hiddenTiles() const
    {
        std::set<std::pair<int64_t, int64_t>> hidden;
        const lmGridSize size = grid()->gridSize();
        for (int64_t i = 0; i < size.x; ++i)
            for (int64_t j = 0; j < size.y; ++j)
                if (grid()->tile({i, j}) == lmQuad3{})
                    hidden.insert({i, j});
        return hidden;
    }

    LMRef<LMNode> node_;
};

lmQuad3 quad(lmVertex3F bl, lmVertex3F br, lmVertex3F tl, lmVertex3F tr)
{
    return {bl, br, tl, tr};
}

// A tile lifted or moved whole: the original cell at (x, y) of w x h pixels, offset by (dx, dy, z).
lmQuad3 cell(float x, float y, float w, float h, float dx = 0, float dy = 0, float z = 0)
{
    return quad({x + dx, y + dy, z}, {x + w + dx, y + dy, z}, {x + dx, y + h + dy, z}, {x + w + dx, y + h + dy, z});
}

void expectQuadNear(const lmQuad3& actual, const lmQuad3& expected)
{
    // Member pointers let one loop check each corner and label failures by corner name.
    const lmVertex3F lmQuad3::*corners[] = {&lmQuad3::bl, &lmQuad3::br, &lmQuad3::tl, &lmQuad3::tr};
    const char* names[] = {"bl", "br", "tl", "tr"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_NEAR((actual.*corners[k]).x, (expected.*corners[k]).x, 1e-3);
        EXPECT_NEAR((actual.*corners[k]).y, (expected.*corners[k]).y, 1e-3);
        EXPECT_NEAR((actual.*corners[k]).z, (expected.*corners[k]).z, 1e-3);
    }
}

TEST_F(TiledGridEffectTest, DeterministicEffectsPlaceTilesAsTimePasses)
{
    struct Case {
        const char* name;
        LMRef<LMTiledGrid3DAction> effect;
        lmTime time;
        lmGridSize position;
        lmQuad3 expected;
    };
    const float pi = 3.14159265f;
    // Fade-out shrink of a 12 x 8 cell (4 x 4 grid) or an 24 x 8 cell (2 x 4 grid) at distance d.
    const auto shrink = [](float x, float y, float w, float h, float d) {
        // sx is how far each side moves in: at d 1 the tile stays whole, and at d 0 it shrinks to
        // its centre.
        const float sx = w / 2 * (1 - d);
        const float sy = h / 2 * (1 - d);
        return quad({x + sx, y + sy, 0}, {x + w - sx, y + sy, 0}, {x + sx, y + h - sy, 0}, {x + w - sx, y + h - sy, 0});
    };
    // Only the height shrinks, as the up and down fades expect.
    const auto flatten = [](float x, float y, float w, float h, float d) {
        const float sy = h / 2 * (1 - d);
        return quad({x, y + sy, 0}, {x + w, y + sy, 0}, {x, y + h - sy, 0}, {x + w, y + h - sy, 0});
    };
    // farTR is used for tile (3,3) at the end of the TR fade. farBL is used for the same tile at t
    // 0.5 of the BL fade, and for the top row of the down fade at t 0.5.
    const float farTR = std::pow(6.0f / 8, 6.0f);
    const float farBL = std::pow(4.0f / 6, 6.0f);
    // With three split rows, rows 0 and 2 slide left by the full 48-pixel width at t 1 and row 1
    // slides right. With two split columns at t 0.5, column 0 moves down by 16 and column 1 moves
    // up.
    const Case cases[] = {
        {"split rows, row 0 left", LMSplitRows::actionWithRows(3, 1), 1, {0, 0}, cell(0, 0, 48, 32.0f / 3, -48)},
        {"split rows, row 1 right", LMSplitRows::actionWithRows(3, 1), 1, {0, 1}, cell(0, 32.0f / 3, 48, 32.0f / 3, 48)},
        {"split rows, row 2 left", LMSplitRows::actionWithRows(3, 1), 1, {0, 2}, cell(0, 64.0f / 3, 48, 32.0f / 3, -48)},
        {"split cols, column 0 down", LMSplitCols::actionWithCols(2, 1), 0.5f, {0, 0}, cell(0, 0, 24, 32, 0, -16)},
        {"split cols, column 1 up", LMSplitCols::actionWithCols(2, 1), 0.5f, {1, 0}, cell(24, 0, 24, 32, 0, 16)},
        {"fade TR, start shows all", LMFadeOutTRTiles::actionWithSize({4, 4}, 1), 0, {0, 0}, cell(0, 0, 12, 8)},
        {"fade TR, origin tile off", LMFadeOutTRTiles::actionWithSize({4, 4}, 1), 0.01f, {0, 0}, lmQuad3{}},
        {"fade TR, far tile at end", LMFadeOutTRTiles::actionWithSize({4, 4}, 1), 1, {3, 3}, shrink(36, 24, 12, 8, farTR)},
        {"fade TR, beyond the front", LMFadeOutTRTiles::actionWithSize({4, 4}, 1), 0.25f, {3, 3}, cell(36, 24, 12, 8)},
        {"fade BL, origin stays", LMFadeOutBLTiles::actionWithSize({4, 4}, 1), 1, {0, 0}, cell(0, 0, 12, 8)},
        {"fade BL, far tile", LMFadeOutBLTiles::actionWithSize({4, 4}, 1), 0.5f, {3, 3}, shrink(36, 24, 12, 8, farBL)},
        {"fade BL, near tile on", LMFadeOutBLTiles::actionWithSize({4, 4}, 1), 0.5f, {1, 0}, cell(12, 0, 12, 8)},
        {"fade BL, near tile at end", LMFadeOutBLTiles::actionWithSize({4, 4}, 1), 1, {1, 0}, lmQuad3{}},
        {"fade up, bottom row off", LMFadeOutUpTiles::actionWithSize({2, 4}, 1), 0.5f, {1, 0}, lmQuad3{}},
        {"fade up, row 1 flattened", LMFadeOutUpTiles::actionWithSize({2, 4}, 1), 0.5f, {1, 1}, flatten(24, 8, 24, 8, 1.0f / 64)},
        {"fade up, row 2 on", LMFadeOutUpTiles::actionWithSize({2, 4}, 1), 0.5f, {0, 2}, cell(0, 16, 24, 8)},
        {"fade down, bottom row stays", LMFadeOutDownTiles::actionWithSize({2, 4}, 1), 1, {0, 0}, cell(0, 0, 24, 8)},
        {"fade down, top row flattened", LMFadeOutDownTiles::actionWithSize({2, 4}, 1), 0.5f, {0, 3}, flatten(0, 24, 24, 8, farBL)},
        {"fade down, row 1 at end", LMFadeOutDownTiles::actionWithSize({2, 4}, 1), 1, {1, 1}, lmQuad3{}},
        {"waves tiles", LMWavesTiles3D::actionWithWaves(1, 10, {2, 2}, 1), 0.25f, {1, 1},
         cell(24, 16, 24, 16, 0, 0, 10 * std::sin(pi / 2 + 0.4f))},
        {"jump, even tile", LMJumpTiles3D::actionWithJumps(1, 10, {2, 2}, 1), 0.25f, {0, 0}, cell(0, 0, 24, 16, 0, 0, 10)},
        {"jump, odd tile opposite", LMJumpTiles3D::actionWithJumps(1, 10, {2, 2}, 1), 0.25f, {1, 0}, cell(24, 0, 24, 16, 0, 0, -10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.effect);
        c.effect->startWithTarget(node_.get());
        ASSERT_TRUE(grid());
        c.effect->update(c.time);
        expectQuadNear(grid()->tile(c.position), c.expected);
        // Removing the grid lets the next case start on a node that has none.
        node_->setGrid(nullptr);
    }
}

TEST_F(TiledGridEffectTest, FadeOutKeepsMostTilesPartlyVisibleAtTheEnd)
{
    auto fade = LMFadeOutTRTiles::actionWithSize({4, 4}, 1);
    fade->startWithTarget(node_.get());
    fade->update(1);
    // Only the tiles with x + y = 0 hide; the rest are shrunk (never whole, never gone).
    EXPECT_EQ(hiddenTiles(), (std::set<std::pair<int64_t, int64_t>>{{0, 0}}));
}

TEST_F(TiledGridEffectTest, TurnOffTilesHidesAShareOfTilesInASeededOrder)
{
    // 16 x 12 makes 192 tiles, and at t 0.5 exactly half of them, 96, are off.
    auto off = LMTurnOffTiles::actionWithSeed(7, {16, 12}, 1);
    off->startWithTarget(node_.get());
    off->update(0.5f);
    const auto half = hiddenTiles();
    EXPECT_EQ(half.size(), 96u);
    std::vector<int32_t> sorted = off->tilesOrder();
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> all(192);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "the order is a permutation of the tiles";

    // Updates work in both directions: t 1 hides every tile and t 0 shows them all again.
    off->update(1);
    EXPECT_EQ(hiddenTiles().size(), 192u);
    off->update(0);
    EXPECT_TRUE(hiddenTiles().empty()) << "tiles turn back on";

    // Other draws in between do not change a seeded order.
    (void)std::rand();
    // The same seed and size reproduce exactly the same hidden set.
    auto again = LMTurnOffTiles::actionWithSeed(7, {16, 12}, 1);
    again->startWithTarget(node_.get());
    again->update(0.5f);
    EXPECT_EQ(hiddenTiles(), half);
}

// The first t x n tiles of the order, truncated: 12 tiles at t = 0.3 is 3.6, so 3.
TEST_F(TiledGridEffectTest, TurnOffTilesCountTruncatesAndFollowsTheOrder)
{
    auto off = LMTurnOffTiles::actionWithSeed(3, {4, 3}, 1);
    off->startWithTarget(node_.get());
    // Counts truncate t times 12: 0.49 gives 5.88, so 5, and 0.99 gives 11.88, so 11.
    for (const auto& [time, count] : {std::pair{0.0f, 0}, {0.3f, 3}, {0.49f, 5}, {0.99f, 11}, {1.0f, 12}}) {
        SCOPED_TRACE(time);
        off->update(time);
        std::set<std::pair<int64_t, int64_t>> expected;
        for (int k = 0; k < count; ++k)
            expected.insert({off->tilesOrder()[k] / 3, off->tilesOrder()[k] % 3});
        EXPECT_EQ(hiddenTiles(), expected);
    }
}

TEST_F(TiledGridEffectTest, TurnOffTilesMadeWithASizeUsesSeedZero)
{
    // Although srand(99) sets a generator state of its own, the action made without a seed draws
    // the same order as seed 0.
    auto plain = LMTurnOffTiles::actionWithSize({4, 3}, 1);
    auto seeded = LMTurnOffTiles::actionWithSeed(0, {4, 3}, 1);
    std::srand(99);
    plain->startWithTarget(node_.get());
    seeded->startWithTarget(node_.get());
    EXPECT_EQ(plain->tilesOrder(), seeded->tilesOrder());
    // A copy keeps seed 0 and so draws the same order when it starts.
    auto copy = lmDynamicCast<LMTurnOffTiles>(plain->copy());
    ASSERT_TRUE(copy);
    copy->startWithTarget(node_.get());
    EXPECT_EQ(copy->tilesOrder(), plain->tilesOrder());
}

TEST_F(TiledGridEffectTest, ShuffleTilesEndsOnTheCellsOfItsOrder)
{
    // 3 x 2 tiles of 16 x 16 pixels, so whole-cell moves are exact.
    auto shuffle = LMShuffleTiles::actionWithSeed(5, {3, 2}, 1);
    shuffle->startWithTarget(node_.get());
    // Starting again after an unrelated rand draw gives the same order.
    const std::vector<int32_t> order = shuffle->tilesOrder();
    (void)std::rand();
    shuffle->startWithTarget(node_.get());
    EXPECT_EQ(shuffle->tilesOrder(), order) << "the same seed gives the same order on every start";

    shuffle->update(1);
    for (int64_t i = 0; i < 3; ++i)
        for (int64_t j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << "tile " << i << "," << j);
            // order[i * gy + j] is the destination cell of tile (i,j), decoded the same way as
            // tile numbers.
            const int32_t o = order[static_cast<size_t>(i * 2 + j)];
            const lmGridSize destination{o / 2, o % 2};
            // getDelta is the destination minus the tile's own position, counted in cells.
            EXPECT_EQ(shuffle->getDelta({i, j}), (lmGridSize{destination.x - i, destination.y - j}));
            EXPECT_EQ(grid()->tile({i, j}), grid()->originalTile(destination));
        }
    // At t 0 every tile is back in its original cell.
    shuffle->update(0);
    EXPECT_EQ(grid()->vertices(), grid()->originalVertices());

    // Seed -1 leaves the generator alone: after srand(5) it draws the same order.
    auto unseeded = LMShuffleTiles::actionWithSeed(-1, {3, 2}, 1);
    // Only if seed -1 draws from the generator as it stands does srand(5) before start reproduce
    // the seed-5 order.
    std::srand(5);
    unseeded->startWithTarget(node_.get());
    EXPECT_EQ(unseeded->tilesOrder(), order);
}

TEST_F(TiledGridEffectTest, ShakyTilesDrawXThenYThenZPerTile)
{
    // A zero range with z off is refused for both shaky and shattered tiles.
    EXPECT_FALSE(LMShakyTiles3D::actionWithRange(0, false, {2, 2}, 1));
    EXPECT_FALSE(LMShatteredTiles3D::actionWithRange(0, false, {2, 2}, 1));

    auto shaky = LMShakyTiles3D::actionWithRange(4, false, {2, 2}, 1);
    shaky->startWithTarget(node_.get());
    // Seeding before and after taking eight draws of rand() % 8 - 4 yields exactly the offsets the
    // shaky tiles use.
    std::srand(3);
    int draws[8];
    for (int& d : draws)
        d = std::rand() % 8 - 4;
    std::srand(3);
    shaky->update(0.5f);
    const lmQuad3 first = grid()->tile({0, 0});
    // Tile (0,0) takes its x offsets for bl, br, tl and tr first (draws 0 to 3), then its y
    // offsets (draws 4 to 7), with no z draws while z is off.
    expectQuadNear(first, quad({float(draws[0]), float(draws[4]), 0}, {24.0f + draws[1], float(draws[5]), 0},
                               {float(draws[2]), 16.0f + draws[6], 0}, {24.0f + draws[3], 16.0f + draws[7], 0}));

    // Range 2 with z on: every checked offset lies between -2 and 1, always below 2.
    auto shakeZ = LMShakyTiles3D::actionWithRange(2, true, {2, 2}, 1);
    shakeZ->startWithTarget(node_.get());
    for (int frame = 0; frame < 20; ++frame) {
        shakeZ->update(0.1f);
        for (size_t k = 0; k < grid()->vertices().size(); ++k) {
            const lmQuad3 &now = grid()->vertices()[k], &was = grid()->originalVertices()[k];
            for (float d : {now.bl.x - was.bl.x, now.tr.y - was.tr.y, now.tl.z - was.tl.z}) {
                ASSERT_GE(d, -2);
                ASSERT_LT(d, 2);
            }
        }
    }
}

TEST_F(TiledGridEffectTest, ShatteredTilesKeepTheirFirstShatter)
{
    auto shattered = LMShatteredTiles3D::actionWithRange(5, true, {3, 2}, 1);
    shattered->startWithTarget(node_.get());
    // Seeding after start works because the shatter draws happen at the first update.
    std::srand(11);
    const std::vector<lmQuad3> once = tilesAt(shattered.get(), 0.1f);
    EXPECT_NE(once, grid()->originalVertices());
    // A later update leaves that first shatter untouched.
    EXPECT_EQ(tilesAt(shattered.get(), 0.7f), once);

    auto copy = lmDynamicCast<LMShatteredTiles3D>(shattered->copy());
    ASSERT_TRUE(copy);
    copy->startWithTarget(node_.get());
    std::srand(11);
    EXPECT_EQ(tilesAt(copy.get(), 0.3f), once) << "a copy shatters afresh, the same way for the same seed";
}

TEST_F(TiledGridEffectTest, AmplitudeIsRampableAndCopiesStartAtFullRate)
{
    auto jump = LMJumpTiles3D::actionWithJumps(1, 10, {2, 2}, 1);
    // The rate is set through the LMActionInterval base and read back through the jump's own
    // amplitudeRate.
    LMActionInterval* asInterval = jump.get();
    asInterval->setAmplitudeRate(0.5f);
    EXPECT_EQ(jump->amplitudeRate(), 0.5f);
    jump->startWithTarget(node_.get());
    jump->update(0.25f);
    // Half rate halves the 10-pixel jump of tile (0,0) at t 0.25, giving 5.
    EXPECT_NEAR(grid()->tile({0, 0}).bl.z, 5, 1e-4);

    auto copy = lmDynamicCast<LMJumpTiles3D>(jump->copy());
    ASSERT_TRUE(copy);
    // The copy keeps amplitude 10, but its rate is back to 1.
    EXPECT_EQ(copy->amplitude(), 10);
    EXPECT_EQ(copy->amplitudeRate(), 1);
}

TEST_F(TiledGridEffectTest, SplitRowsRunThroughTheActionManagerAndReverse)
{
    LMActionManager* manager = LMActionManager::sharedManager();
    auto split = LMSplitRows::actionWithRows(2, 1);
    manager->addAction(split.get(), node_.get(), false);
    // Five frames of 0.25 s take the split past its 1 s duration.
    for (int frame = 0; frame < 5; ++frame)
        manager->update(0.25f);
    EXPECT_TRUE(split->isDone());
    ASSERT_TRUE(grid());
    EXPECT_TRUE(grid()->active()) << "the last state stays until a stop-grid action";
    // With two rows at the end, row 0 sits 48 pixels to the left and row 1 sits 48 pixels to the
    // right.
    expectQuadNear(grid()->tile({0, 0}), cell(0, 0, 48, 16, -48));
    expectQuadNear(grid()->tile({0, 1}), cell(0, 16, 48, 16, 48));

    // The reverse, also run through the manager, ends with every tile in its original place.
    LMRef<LMFiniteTimeAction> back = split->reverse();
    manager->addAction(back.get(), node_.get(), false);
    for (int frame = 0; frame < 5; ++frame)
        manager->update(0.25f);
    EXPECT_EQ(grid()->vertices(), grid()->originalVertices());

    // Zero rows or negative columns give a null action.
    EXPECT_FALSE(LMSplitRows::actionWithRows(0, 1));
    EXPECT_FALSE(LMSplitCols::actionWithCols(-1, 1));
}

}  // namespace
