/*
 * Tests the vertex and tiled grid classes against textures of known size. The checks cover where
 * vertices, texture coordinates and indices are laid out, which sizes are refused, and how a reuse
 * count turns the current distortion into the new originals. They also cover range checks on
 * positions, the abstract base's assertions, and the return of the director's projection. Textures
 * come from the fixture's blankTexture, or from the grid itself sized to the 48 x 32 window.
 */
#include "GridTestSupport.h"

#include "TestSupport.h"

namespace {

class GridTest : public GridFixture {};

TEST_F(GridTest, VertexGridLaysOutVerticesTextureCoordinatesAndIndices)
{
    // A 320 x 480 picture in a 512 x 512 texture; a 16 x 12 grid has 20 x 40 pixel cells.
    auto texture = blankTexture(512, 512, SizeMake(320, 480));
    // 16 x 12 cells give 17 x 13 vertices and six indices per cell, two triangles each.
    auto wide = LMGrid3D::gridWithSize({16, 12}, texture.get(), false);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->step(), PointMake(20, 40));
    EXPECT_EQ(wide->vertices().size(), 17u * 13u);
    EXPECT_EQ(wide->indices().size(), 16u * 12u * 6u);
    EXPECT_FALSE(wide->active());
    EXPECT_EQ(wide->reuseGrid(), 0);

    // A 2 x 1 grid has three columns of two vertices, with x at 0, 160 and 320 and y at 0 and 480.
    auto grid = LMGrid3D::gridWithSize({2, 1}, texture.get(), false);
    ASSERT_TRUE(grid);
    // Vertex (i, j) is element i * (gy + 1) + j.
    const std::vector<lmVertex3F> vertices = {{0, 0, 0},   {0, 480, 0},   {160, 0, 0},
                                              {160, 480, 0}, {320, 0, 0}, {320, 480, 0}};
    EXPECT_EQ(grid->vertices(), vertices);
    EXPECT_EQ(grid->originalVertices(), vertices);
    EXPECT_EQ(grid->vertex({1, 1}), (lmVertex3F{160, 480, 0}));
    // Cell (0,0) uses triangles 0-2-1 and 2-3-1; cell (1,0) uses the same pattern shifted by 2.
    const std::vector<GLushort> indices = {0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3};
    EXPECT_EQ(grid->indices(), indices);
    // Texture coordinates divide positions by the 512-pixel texture size, so the top-right vertex
    // 5 maps to 320/512 by 480/512.
    EXPECT_EQ(grid->texCoordinates()[5], (lmTex2F{320.0f / 512, 480.0f / 512}));

    // Flipping inverts t, so vertex 0 at y 0 now samples the top of the content at 480/512.
    grid->setIsTextureFlipped(true);
    EXPECT_EQ(grid->texCoordinates()[0], (lmTex2F{0, 480.0f / 512}));
    EXPECT_EQ(grid->texCoordinates()[5], (lmTex2F{320.0f / 512, 0}));
}

TEST_F(GridTest, TiledGridGivesEveryTileItsOwnCorners)
{
    auto texture = blankTexture(64, 64, SizeMake(40, 30));
    // A 40 x 30 content over 2 x 3 tiles gives 20 x 10 cells: six tiles of four corners each, made
    // flipped.
    auto grid = LMTiledGrid3D::gridWithSize({2, 3}, texture.get(), true);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->step(), PointMake(20, 10));
    ASSERT_EQ(grid->vertices().size(), 6u);
    // Tile (i, j) is element i * gy + j; corners bottom-left, bottom-right, top-left, top-right.
    EXPECT_EQ(grid->tile({1, 2}), (lmQuad3{{20, 20, 0}, {40, 20, 0}, {20, 30, 0}, {40, 30, 0}}));
    EXPECT_EQ(grid->vertices()[5], grid->tile({1, 2}));
    // There are four texture coordinates per tile in corner order, so 5 * 4 + 3 is tile (1,2)'s
    // top-right. The flip puts its t at 0 and puts the first bottom-left at 30/64.
    EXPECT_EQ(grid->texCoordinates()[5 * 4 + 3], (lmTex2F{40.0f / 64, 0}));
    EXPECT_EQ(grid->texCoordinates()[0], (lmTex2F{0, 30.0f / 64}));
    // Each tile takes six indices, corners 0-1-2 and 1-2-3, offset by 4 per tile, so six tiles end
    // at index 23.
    const std::vector<GLushort> first = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    EXPECT_EQ(std::vector<GLushort>(grid->indices().begin(), grid->indices().begin() + 12), first);
    EXPECT_EQ(grid->indices().back(), 23);
}

TEST_F(GridTest, OwnTextureCoversTheWindowRoundedUpToPowersOfTwo)
{
    auto grid = LMGrid3D::gridWithSize({4, 2});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->texture()->pixelsWide(), 64u);
    EXPECT_EQ(grid->texture()->pixelsHigh(), 32u);
    EXPECT_EQ(grid->texture()->contentSizeInPixels(), SizeMake(48, 32));
    EXPECT_EQ(grid->texture()->pixelFormat(), kLMPixelFormatRGBA8888);
    EXPECT_EQ(grid->step(), PointMake(12, 16));
    EXPECT_FALSE(grid->isTextureFlipped());
    EXPECT_EQ(grid->description().find("<LMGrid3D = "), 0u);
    EXPECT_NE(grid->description().find("| Dimensions = 4x2>"), std::string::npos);
}

TEST_F(GridTest, SizesWithoutCellsOrBeyondSixteenBitIndicesAreRefused)
{
    auto texture = blankTexture(64, 64, SizeMake(64, 64));
    struct Case {
        lmGridSize size;
        bool vertexGrid;
        bool tiledGrid;
    };
    // The vertex or corner count may reach 65536 but not exceed it. 255 x 255 has 256 x 256
    // vertices and is accepted, while 256 x 255 has 65792 and is refused. Tiled 128 x 128 has
    // exactly 65536 corners, while 128 x 129 has 66048. Zero or negative sizes are always refused.
    const Case cases[] = {
        {{0, 4}, false, false},   {{4, -1}, false, false}, {{255, 255}, true, false},
        {{256, 255}, false, false}, {{128, 128}, true, true}, {{128, 129}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lmFormat("%lldx%lld", static_cast<long long>(c.size.x), static_cast<long long>(c.size.y)));
        EXPECT_EQ(bool(LMGrid3D::gridWithSize(c.size, texture.get(), false)), c.vertexGrid);
        EXPECT_EQ(bool(LMTiledGrid3D::gridWithSize(c.size, texture.get(), false)), c.tiledGrid);
    }
}

TEST_F(GridTest, ReuseCopiesTheDistortionOnlyWhileTheCountLasts)
{
    auto texture = blankTexture(64, 64, SizeMake(64, 64));
    auto grid = LMGrid3D::gridWithSize({1, 1}, texture.get(), false);
    auto tiles = LMTiledGrid3D::gridWithSize({1, 1}, texture.get(), false);
    grid->setVertex({1, 1}, {1, 2, 3});
    tiles->setTile({0, 0}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});

    // With a reuse count of 0, reuse copies nothing, so the originals stay undistorted, as with
    // the corner (64,64,0).
    grid->reuse();
    tiles->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}), (lmVertex3F{64, 64, 0}));
    EXPECT_EQ(tiles->originalTile({0, 0}).bl, (lmVertex3F{0, 0, 0}));

    // A count of 1 copies the current vertices or tiles into the originals and uses the count up.
    grid->setReuseGrid(1);
    tiles->setReuseGrid(1);
    grid->reuse();
    tiles->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}), (lmVertex3F{1, 2, 3}));
    EXPECT_EQ(tiles->originalTile({0, 0}).tr, (lmVertex3F{4, 4, 4}));
    EXPECT_EQ(grid->reuseGrid(), 0);
    EXPECT_EQ(tiles->reuseGrid(), 0);
}

TEST_F(GridTest, PositionsOutsideTheGridFailInsteadOfCorruptingMemory)
{
    auto texture = blankTexture(64, 64, SizeMake(64, 64));
    auto grid = LMGrid3D::gridWithSize({2, 2}, texture.get(), false);
    auto tiles = LMTiledGrid3D::gridWithSize({2, 2}, texture.get(), false);
    // A 2 x 2 vertex grid has vertex positions 0 to 2, so 3 is outside; tile positions run 0 to 1,
    // so 2 is outside.
    EXPECT_LM_ASSERT(grid->setVertex({3, 0}, {}), "GridBase: vertex (3, 0) is outside the grid");
    EXPECT_LM_ASSERT(tiles->tile({0, 2}), "GridBase: tile (0, 2) is outside the grid");
}

// Overrides nothing, so every mesh call reaches the base versions, which assert.
class BareGrid : public LMGridBase {
public:
    BareGrid() = default;
};

TEST_F(GridTest, BaseGridHasNoMesh)
{
    auto grid = LMRef<BareGrid>::adopt(new BareGrid);
    EXPECT_LM_ASSERT(grid->blit(), "GridBase: Abstract class needs implementation");
    EXPECT_LM_ASSERT(grid->reuse(), "GridBase: Abstract class needs implementation");
    EXPECT_LM_ASSERT(grid->calculateVertexPoints(), "GridBase: Abstract class needs implementation");
}

TEST_F(GridTest, DeactivatingOrReleasingAnActiveGridRestoresTheDirectorsProjection)
{
    director_->setProjection(kLMDirectorProjection3D);
    // The perspective matrix that both deactivation and destruction must bring back.
    const auto perspective = matrix(GL_PROJECTION_MATRIX);
    auto grid = LMGrid3D::gridWithSize({2, 2});
    grid->setActive(true);

    // While the grid is active, set2DProjection replaces the projection matrix.
    grid->set2DProjection();
    EXPECT_NE(matrix(GL_PROJECTION_MATRIX), perspective);
    grid->setActive(false);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), perspective);

    grid->setActive(true);
    grid->set2DProjection();
    // Dropping the last reference to a still-active grid restores the projection as well.
    grid = nullptr;
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), perspective);
}

}  // namespace
