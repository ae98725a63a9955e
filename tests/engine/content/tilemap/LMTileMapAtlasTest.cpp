// The TGA-laid tile map: one quad per non-empty cell, column by column, cut from the tile
// picture by the cell's red value; cells read and retiled, never added.
#include "../labels/LabelTestSupport.h"
#include "TGAFixtures.h"

#include "content/tilemap/LMTileMapAtlas.h"
#include "content/tilemap/LMTileMapLimits.h"
#include "textures/LMTextureAtlas.h"

#include "AddressSpaceCap.h"
#include "NamedException.h"
#include "TempFolder.h"

#include <cstdlib>

namespace {

class TileMapAtlasTest : public LabelFixture {
protected:
    // A 4 x 4 map, 24 bits, rows bottom first; `red` holds (x, y, tile) for the non-empty cells.
    std::string writeMap(const std::vector<std::array<int, 3>>& red, uint8_t depth = 24,
                         const std::string& name = "map.tga")
    {
        const size_t bytesPerPixel = depth / 8u;
        tga::Bytes pixels(16 * bytesPerPixel, 0);
        for (const auto& [x, y, tile] : red)
            pixels[static_cast<size_t>(x + y * 4) * bytesPerPixel + (bytesPerPixel >= 3 ? 2 : 0)] =
                static_cast<uint8_t>(tile);  // stored B, G, R
        const tga::Bytes bytes = tga::file({.type = static_cast<uint8_t>(depth == 8 ? 3 : 2), .width = 4,
                                            .height = 4, .depth = depth},
                                           pixels);
        return writeText(name, std::string(bytes.begin(), bytes.end()));
    }

    // 256 x 64 pixels of 32 x 32 tiles: 8 per row.
    LMRef<LMTileMapAtlas> makeMap()
    {
        const std::string tiles = writeCharMap("tiles.png", 8, 2, 32, 32);
        return LMTileMapAtlas::tileMapAtlasWithTileFile(tiles, writeMap({{0, 1, 1}, {2, 0, 10}, {2, 3, 5}}), 32, 32);
    }
};

lmV3F_C4B_T2F_Quad quadAt(const LMTileMapAtlas& map, uint64_t index)
{
    return map.textureAtlas()->quads()[index];
}

TEST_F(TileMapAtlasTest, NonEmptyCellsBecomeQuadsColumnByColumn)
{
    LMRef<LMTileMapAtlas> map = makeMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->itemsToRender(), 3);
    EXPECT_EQ(map->quadsToDraw(), 3u);
    EXPECT_EQ(map->contentSizeInPixels(), (Size{128, 128}));
    // Column 0 comes first: (0, 1) is quad 0, then (2, 0) and (2, 3).
    EXPECT_EQ(quadAt(*map, 0).bl.vertices, (lmVertex3F{0, 32, 0}));
    const lmV3F_C4B_T2F_Quad tile10 = quadAt(*map, 1);
    EXPECT_EQ(tile10.tl.vertices, (lmVertex3F{64, 32, 0}));
    EXPECT_EQ(tile10.br.vertices, (lmVertex3F{96, 0, 0}));
    // Tile 10 of 8 per row: column 2, row 1.
    EXPECT_FLOAT_EQ(tile10.tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(tile10.tr.texCoords.u, 0.375f);
    EXPECT_FLOAT_EQ(tile10.tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(tile10.bl.texCoords.v, 1.0f);
    EXPECT_EQ(quadAt(*map, 2).bl.vertices, (lmVertex3F{64, 96, 0}));
    EXPECT_EQ(map->tileAt({2, 0}), (lmColor3B{10, 0, 0}));
    EXPECT_EQ(map->tileAt({1, 1}), (lmColor3B{0, 0, 0}));
}

TEST_F(TileMapAtlasTest, CellsAreRetiledButEmptyCellsStayEmpty)
{
    LMRef<LMTileMapAtlas> map = makeMap();
    ASSERT_TRUE(map);
    map->setTile({3, 0, 0}, {2, 0});
    EXPECT_EQ(map->tileAt({2, 0}), (lmColor3B{3, 0, 0}));
    EXPECT_FLOAT_EQ(quadAt(*map, 1).tl.texCoords.u, 0.375f);
    EXPECT_FLOAT_EQ(quadAt(*map, 1).tl.texCoords.v, 0.0f);

    map->setTile({4, 0, 0}, {1, 1});
    EXPECT_EQ(map->tileAt({1, 1}), (lmColor3B{0, 0, 0}));
    EXPECT_EQ(map->quadsToDraw(), 3u);
}

TEST_F(TileMapAtlasTest, MisusedCellsFailTheirAssertions)
{
    LMRef<LMTileMapAtlas> map = makeMap();
    ASSERT_TRUE(map);
    EXPECT_LM_ASSERT(map->tileAt({4, 0}), "Invalid position.x");
    EXPECT_LM_ASSERT(map->tileAt({0, -1}), "Invalid position.y");
    EXPECT_LM_ASSERT(map->setTile({0, 1, 1}, {2, 0}), "R component must be non 0");
    map->releaseMap();
    EXPECT_LM_ASSERT(map->tileAt({0, 0}), "tgaInfo must not be nil");
}

// width x height cells of tile 1, in run-length packets of 128: 512 x 512 are the tiles a map
// holds, 513 x 512 past them.
std::string filledMap(int16_t width, int16_t height = 512, uint8_t depth = 24)
{
    tga::Bytes pixel{0, 0, 1};  // stored B, G, R
    pixel.resize(depth / 8u);
    tga::Bytes packets;
    for (size_t i = 0; i < size_t(width) * size_t(height) / 128; ++i) {
        packets.push_back(0xff);
        packets.insert(packets.end(), pixel.begin(), pixel.end());
    }
    const tga::Bytes bytes = tga::file({.type = 10, .width = width, .height = height, .depth = depth}, packets);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(TileMapAtlasTest, AMapThatCannotBeLoadedHoldsNoColourOrTooManyTilesRaises)
{
    const std::string tiles = writeCharMap("tiles.png", 8, 2, 32, 32);
    const tga::Bytes indexed = tga::file({.type = 1}, {1});
    const struct {
        std::string mapFile;
        std::string logged;
    } cases[] = {
        {directory_ + "/missing.tga", "TileMapAtlas: cannot load " + directory_ + "/missing.tga: No such file or directory"},
        // A cell is read as three bytes: the last of 8- or 16-bit pixels would reach past them.
        {writeMap({{0, 0, 1}}, 8, "grey.tga"),
         "TileMapAtlas: cannot load " + directory_ + "/grey.tga: its pixels hold no colour"},
        {writeMap({{0, 0, 1}}, 16, "16-bit.tga"),
         "TileMapAtlas: cannot load " + directory_ + "/16-bit.tga: its pixels hold no colour"},
        {writeText("indexed.tga", std::string(indexed.begin(), indexed.end())),
         "TileMapAtlas: cannot load " + directory_ + "/indexed.tga: indexed colour is not supported"},
        {writeText("big.tga", filledMap(513)),
         "TileMapAtlas: cannot load " + directory_ + "/big.tga: 262656 tiles, more than a map holds (262144)"},
    };
    for (const auto& c : cases) {
        CaptureLog log;
        try {
            (void)LMTileMapAtlas::tileMapAtlasWithTileFile(tiles, c.mapFile, 32, 32);
            ADD_FAILURE() << "no exception for " << c.mapFile;
        } catch (const NamedException& exception) {
            EXPECT_EQ(exception.name(), "TileMapAtlasLoadTGA");
            EXPECT_EQ(exception.reason(), "TileMapAtas cannot load TGA file");
        }
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged});
    }
}

TEST_F(TileMapAtlasTest, AMapOfAsManyTilesAsAMapHoldsLoads)
{
    const std::string tiles = writeCharMap("tiles.png", 8, 2, 32, 32);
    LMRef<LMTileMapAtlas> atlas =
        LMTileMapAtlas::tileMapAtlasWithTileFile(tiles, writeText("full.tga", filledMap(512)), 32, 32);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), kLMTileMapMaxTiles);
}

// 10000 x 10000 cells of 32 bits from 3.9 MB of packets, 400 MB once decoded: the map is refused
// from its packets, before its cells are decoded, in a child whose address space may grow by only
// 256 MiB, where decoding them first would fail as out of memory instead.
TEST(TileMapAtlasDeathTest, TilesAreCountedBeforeTheCellsAreDecoded)
{
#ifdef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap";
#else
    TempFolder folder;
    folder.write("map.tga", filledMap(10000, 10000, 32));
    const auto loadWithin256MiB = [&] {
        capAddressSpaceGrowth(rlim_t{1} << 28);
        try {
            (void)LMTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", folder.file("map.tga"), 32, 32);
        } catch (const NamedException&) {
            std::exit(0);
        }
        std::exit(1);
    };
    EXPECT_EXIT(loadWithin256MiB(), testing::ExitedWithCode(0),
                "TileMapAtlas: cannot load .*/map.tga: 100000000 tiles, more than a map holds \\(262144\\)");
#endif
}

} // namespace
