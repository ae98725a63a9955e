/*
 * Tests for loading and drawing TMX tile maps. SetUp writes a 32 × 32 PNG of four 16-pixel
 * coloured tiles into a temporary folder. `write` turns a MapSpec into TMX XML, with each layer's
 * GIDs as little-endian base64, and `load` reads it through tiledMapWithTMXFile. Tests then check
 * the layers, their atlas quads and index arrays, or the pixels drawn after clearing, setting the
 * projection and draw state, and visiting the map. Maps that `loadLayer` loads stay in loaded_, so
 * the raw layer pointers it returns live as long as the test.
 */
#include "content/tilemap/LMTMXTiledMap.h"
#include "sprites/LMSprite.h"
#include "textures/LMTextureAtlas.h"
#include "textures/LMTextureCache.h"

#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/Base64.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::makePng;

const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kWhite{255, 255, 255, 255};
// Value-initialised, so every channel is zero; expectCells expects it wherever a cell's GID is 0.
const RGBA kEmpty{};
// The tileset's tiles from its first GID on, left to right and top to bottom.
const RGBA kTileColours[] = {kRed, kGreen, kBlue, kWhite};

// A GID array as a layer's base64 data.
std::string gidData(const std::vector<uint32_t>& gids)
{
    // Each GID becomes four bytes, low byte first (shift 0 comes first): GID 258 gives 02 01 00
    // 00.
    std::string bytes;
    for (uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((gid >> shift) & 0xFF));
    return base64Encode(bytes);
}

std::string layerXml(const std::string& name, int width, int height, const std::vector<uint32_t>& gids,
                     const std::string& extra = "")
{
    // `extra` lands inside the opening tag after the height, so "x=\"1\" y=\"2\"" gives a layer
    // offset and "visible=\"0\"" hides the layer.
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" " + extra + "><data encoding=\"base64\">" + gidData(gids) + "</data></layer>";
}

// Tests brace-initialise this in field order (orientation, width, height, tile sizes, firstGid,
// body, head), so reordering the fields would silently change their maps.
struct MapSpec {
    std::string orientation = "orthogonal";
    int width = 3, height = 2;
    int tileWidth = 16, tileHeight = 16;
    // The tileset's first GID; the tests that raise it to 3 expect lower non-zero GIDs to be
    // refused or asserted.
    int firstGid = 1;
    std::string body;
    // Before the tileset: the map's own properties.
    std::string head;
    // An empty string leaves the tileset with no image element, which loading must refuse.
    std::string tilesetImage = R"(<image source="tiles.png"/>)";
};

// A tileset picture of 2 × 2 tiles of 16 pixels (red, green / blue, white), and maps drawing it
// onto the 64-pixel framebuffer.
class TMXTiledMapTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Runs after the GL fixture's setup, so the picture exists before any map in the test is
        // loaded.
        writeTileset();
    }
    void TearDown() override
    {
        // The shared cache is purged before the GL fixture tears down, so no cached tileset
        // texture outlives the test's GL state.
        LMTextureCache::purgeSharedTextureCache();
        GLTestFixture::TearDown();
    }

    void writeTileset() const
    {
        std::vector<Bytes> rows;
        for (int y = 0; y < 32; ++y) {
            Bytes row;
            for (int x = 0; x < 32; ++x) {
                // The pixel's 16-pixel row and column pick the colour: pixel (20, 5) is tile 1,
                // green, and pixel (3, 30) is tile 2, blue.
                const RGBA c = kTileColours[(y / 16) * 2 + x / 16];
                // Each row holds 32 pixels of three bytes each (r, g, b).
                row.insert(row.end(), {c.r, c.g, c.b});
            }
            rows.push_back(row);
        }
        const Bytes png = makePng(32, 32, 8, 2, rows);
        std::ofstream(directory_ / "tiles.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // The tileset's tiles are always 16 pixels whatever the map's tile size, and its tile id 1,
    // which is GID firstGid + 1, carries the property solid = yes.
    std::string write(const MapSpec& spec, const std::string& name = "map.tmx") const
    {
        const std::filesystem::path path = directory_ / name;
        // `head` sits between the map tag and the tileset, and `body` follows the tileset.
        std::ofstream(path) << "<map orientation=\"" << spec.orientation << "\" width=\"" << spec.width
                            << "\" height=\"" << spec.height << "\" tilewidth=\"" << spec.tileWidth
                            << "\" tileheight=\"" << spec.tileHeight << "\">" << spec.head
                            << "<tileset name=\"t\" firstgid=\"" << spec.firstGid
                            << "\" tilewidth=\"16\" tileheight=\"16\">" << spec.tilesetImage
                            << "<tile id=\"1\"><properties><property name=\"solid\" value=\"yes\"/></properties></tile>"
                            << "</tileset>" << spec.body << "</map>";
        // The full path is returned, and failure tests look for it in the log.
        return path.string();
    }
    // The reference is null when the file is refused.
    LMRef<LMTMXTiledMap> load(const MapSpec& spec) const { return LMTMXTiledMap::tiledMapWithTMXFile(write(spec)); }
    // The map's layer of that name, its map kept for the test; null when either is missing.
    LMTMXLayer* loadLayer(const MapSpec& spec, const char* name)
    {
        // Null maps are kept too, and the map stays in loaded_ so the returned layer pointer stays
        // valid until the fixture is destroyed.
        loaded_.push_back(load(spec));
        return loaded_.back() ? loaded_.back()->layerNamed(name) : nullptr;
    }

    // The 3 × 2 orthogonal map of 16-pixel tiles: red green blue / white (empty) green.
    LMRef<LMTMXTiledMap> smallMap() const
    {
        MapSpec spec;
        // GIDs run row by row from the top, so cell (x, y) is index x + 3y; the 0 at (1, 1) leaves
        // that cell empty.
        spec.body = layerXml("ground", 3, 2, {1, 2, 3, 4, 0, 2});
        return load(spec);
    }

    // Draws the map and checks the middle of each cell of a 3 × 2 map against `gids`.
    void expectCells(LMTMXTiledMap& map, const std::vector<uint32_t>& gids)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        setPixelProjection();
        setEngineDrawState();
        map.visit();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // A GID g is expected to show kTileColours[g - 1], which holds only for maps whose
                // first GID is 1.
                const uint32_t gid = gids[static_cast<size_t>(x + y * 3)];
                SCOPED_TRACE("cell " + std::to_string(x) + ", " + std::to_string(y));
                // Row y counts from the top while framebuffer pixels count from the bottom: cell
                // (2, 0) is sampled at pixel (40, 24).
                EXPECT_EQ(pixelAt(x * 16 + 8, (1 - y) * 16 + 8), gid ? kTileColours[gid - 1] : kEmpty);
            }
        }
    }

    // Quad k lies on the cell the atlas index array names for k, and the array is in cell order.
    static void expectAtlasInCellOrder(LMTMXLayer& layer)
    {
        // Each entry is the cell index x + 3y of the quad at the same position, which is why its
        // length must equal the quad count.
        const std::vector<uint64_t>& cells = layer.atlasIndexArray();
        ASSERT_EQ(layer.textureAtlas()->totalQuads(), cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) {
                EXPECT_LT(cells[k - 1], cells[k]);
            }
            // Index 4 on the three-wide map is cell (1, 1).
            const Point cell{static_cast<double>(cells[k] % 3), static_cast<double>(cells[k] / 3)};
            // The quad's bottom-left vertex is where positionAt places the cell.
            const lmVertex3F corner = layer.textureAtlas()->quads()[k].bl.vertices;
            EXPECT_EQ((Point{corner.x, corner.y}), layer.positionAt(cell)) << "quad " << k;
        }
    }

    TempFolder folder_;
    // Declared after folder_, so folder_ is already constructed when its path is read here.
    const std::filesystem::path directory_ = folder_.path();
    std::vector<LMRef<LMTMXTiledMap>> loaded_;
};

TEST_F(TMXTiledMapTest, ARendered3x2OrthogonalMapShowsEachCellsTile)
{
    LMRef<LMTMXTiledMap> map = smallMap();
    ASSERT_TRUE(map);
    LMTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    // Five quads for six cells, because the zero GID gets none.
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 5u);
    // Three 16-pixel columns and two 16-pixel rows give 48 × 32.
    EXPECT_EQ(map->contentSize(), SizeMake(48, 32));
    expectCells(*map, {1, 2, 3, 4, 0, 2});
}

struct GeometryCase {
    const char* orientation;
    int width, height, tileWidth, tileHeight;
    Point cell;
    Point expected;
};

TEST_F(TMXTiledMapTest, TilePositionsFollowTheMapOrientation)
{
    // The expected positions trace as follows: orthogonal (2, 1) gives x 2·32 and y (2 − 1 − 1)·32
    // = 0; isometric (1, 0) gives x 32·(4 + 1 − 0 − 1) = 128 and y 16·(8 − 1 − 0 − 2) = 80;
    // hexagonal (1, 0) gives x 1·24 and y 32 − 16 = 16, because its odd column is lowered by half
    // a tile.
    const GeometryCase cases[] = {
        {"orthogonal", 3, 2, 32, 32, {0, 0}, {0, 32}},
        {"orthogonal", 3, 2, 32, 32, {2, 1}, {64, 0}},
        {"isometric", 4, 4, 64, 32, {0, 0}, {96, 96}},
        {"isometric", 4, 4, 64, 32, {3, 3}, {96, 0}},
        {"isometric", 4, 4, 64, 32, {1, 0}, {128, 80}},
        {"isometric", 4, 4, 64, 32, {0, 3}, {0, 48}},
        {"isometric", 4, 4, 64, 32, {3, 0}, {192, 48}},
        {"hexagonal", 3, 2, 32, 32, {0, 0}, {0, 32}},
        {"hexagonal", 3, 2, 32, 32, {1, 0}, {24, 16}},
        {"hexagonal", 3, 2, 32, 32, {2, 1}, {48, 0}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.cell.x) + ", " + std::to_string(c.cell.y));
        MapSpec spec{c.orientation, c.width, c.height, c.tileWidth, c.tileHeight, 1, "", ""};
        spec.body = layerXml("l", c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width * c.height), 1));
        LMTMXLayer* layer = loadLayer(spec, "l");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->positionAt(c.cell), c.expected);
        // The cell's quad starts there too.
        const uint64_t z = static_cast<uint64_t>(c.cell.x + c.cell.y * c.width);
        const lmVertex3F corner = layer->textureAtlas()->quads()[z].bl.vertices;
        EXPECT_EQ((Point{corner.x, corner.y}), c.expected);
    }
}

TEST_F(TMXTiledMapTest, LayerOffsetsPlaceTheLayerByOrientation)
{
    MapSpec iso{"isometric", 4, 4, 64, 32, 1, layerXml("l", 4, 4, std::vector<uint32_t>(16, 1), "x=\"1\" y=\"2\""), ""};
    MapSpec ortho{"orthogonal", 3, 2, 16, 16, 1, layerXml("l", 3, 2, std::vector<uint32_t>(6, 1), "x=\"1\" y=\"2\""), ""};
    LMTMXLayer* isoLayer = loadLayer(iso, "l");
    LMTMXLayer* orthoLayer = loadLayer(ortho, "l");
    ASSERT_NE(isoLayer, nullptr);
    ASSERT_NE(orthoLayer, nullptr);
    // The isometric offset (1, 2) traces as x 32·(1 − 2) = −32 and y 16·(−1 − 2) = −48.
    EXPECT_EQ(isoLayer->position(), (Point{-32, -48}));
    // The orthogonal offset is scaled by the tile size, with y negated: (1·16, −2·16).
    EXPECT_EQ(orthoLayer->position(), (Point{16, -32}));
}

TEST_F(TMXTiledMapTest, SettingInsertingAndRemovingTilesKeepsTheAtlasInCellOrder)
{
    LMRef<LMTMXTiledMap> map = smallMap();
    ASSERT_TRUE(map);
    LMTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    // tileAt turns the cell into a sprite child; the second call must return the same sprite, and
    // an empty cell gives null.
    LMSprite* last = layer->tileAt({2, 1});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(layer->tileAt({2, 1}), last);
    EXPECT_EQ(layer->tileAt({1, 1}), nullptr);

    // Cell (1, 1), index 4, sorts before the sprite's cell 5, so the sprite's quad moves from
    // atlas index 4 to 5.
    layer->setTileGID(1, {1, 1});  // inserted before the sprite's quad
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(last->atlasIndex(), 5u);
    expectAtlasInCellOrder(*layer);
    expectCells(*map, {1, 2, 3, 4, 1, 2});

    // Removing cell 0 shifts every later quad down one, which takes the sprite back to index 4.
    layer->setTileGID(0, {0, 0});  // removed before everything
    layer->setTileGID(4, {1, 0});  // changed in place
    layer->setTileGID(3, {2, 1});  // changed through its sprite
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(last->atlasIndex(), 4u);
    expectAtlasInCellOrder(*layer);
    expectCells(*map, {0, 4, 3, 4, 1, 3});

    layer->removeTileAt({2, 1});  // the sprite's cell
    EXPECT_EQ(layer->children()->count(), 0u);
    EXPECT_EQ(layer->tileGIDAt({2, 1}), 0u);
    // Removing the now empty cell again must change nothing.
    layer->removeTileAt({2, 1});
    // Filling cell 0 again inserts its quad at the front of the atlas.
    layer->setTileGID(2, {0, 0});
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    expectAtlasInCellOrder(*layer);
    expectCells(*map, {2, 4, 3, 4, 1, 0});
}

// A layer of 40 000 tiles needs more quads than 16-bit indices reach in one draw. Drawn at a
// 48th of its size, each framebuffer pixel's centre falls in the middle of the tile at three
// times its coordinates; the cell (0, 0) starts empty and is filled once the layer is full.
TEST_F(TMXTiledMapTest, ALayerBeyondOneDrawsQuadsLoadsAndDrawsEveryTile)
{
    // 40 000 quads exceed the 16 384 quads that 65 536 vertices of four each allow.
    constexpr int kSide = 200;
    // The tiles cycle through GIDs 1 to 4 along each row, and each row starts two GIDs on from the
    // one above: gidAt(1, 0) is 2 and gidAt(0, 1) is 3.
    const auto gidAt = [](int x, int yFromTop) { return static_cast<uint32_t>(1 + (x + 2 * yFromTop) % 4); };
    std::vector<uint32_t> gids;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            gids.push_back(x == 0 && y == 0 ? 0 : gidAt(x, y));
    MapSpec spec;
    spec.width = spec.height = kSide;
    spec.body = layerXml("ground", kSide, kSide, gids);
    LMRef<LMTMXTiledMap> map = load(spec);
    ASSERT_TRUE(map);
    LMTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    // The empty cell (0, 0) gets no quad, and setting it adds the last one.
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), uint64_t{kSide * kSide - 1});
    layer->setTileGID(gidAt(0, 0), {0, 0});
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), uint64_t{kSide * kSide});

    // A 16-pixel tile becomes a third of a pixel, so the 3200-pixel map covers about 67 pixels and
    // fills the 64-pixel framebuffer. Pixel column px is centred 1.5 tiles into the tiles from
    // 3·px, which is tile 3·px + 1.
    map->setScale(1.0f / 48);
    glClear(GL_COLOR_BUFFER_BIT);
    setPixelProjection();
    setEngineDrawState();
    map->visit();
    int wrong = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const int x = 3 * px + 1;
            // Pixel rows count from the bottom, so row py is tile 3·py + 1 from the bottom; py = 0
            // gives row 198 from the top.
            const int yFromTop = kSide - 1 - (3 * py + 1);
            // Every mismatch is counted, but only the first five are reported.
            if (pixelAt(px, py) != kTileColours[gidAt(x, yFromTop) - 1] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << px << ", " << py << " shows the wrong tile";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TMXTiledMapTest, SettingTheCurrentGIDChangesNothingAndRemovingATileSpriteEmptiesItsCell)
{
    LMRef<LMTMXTiledMap> map = smallMap();
    ASSERT_TRUE(map);
    LMTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    // Copies the five quads so the next call can be compared byte for byte.
    const std::vector<lmV3F_C4B_T2F_Quad> before(layer->textureAtlas()->quads(), layer->textureAtlas()->quads() + 5);
    // Cell (1, 0) already holds GID 2.
    layer->setTileGID(2, {1, 0});
    EXPECT_EQ(std::memcmp(before.data(), layer->textureAtlas()->quads(), before.size() * sizeof(before[0])), 0);

    LMSprite* sprite = layer->tileAt({1, 0});
    // Removing the tile's sprite must also clear its cell, which drops cell index 1 from the index
    // array.
    layer->removeChild(sprite, true);
    EXPECT_EQ(layer->tileGIDAt({1, 0}), 0u);
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<uint64_t>{0, 2, 3, 5}));
    expectAtlasInCellOrder(*layer);
    expectCells(*map, {1, 0, 3, 4, 0, 2});
}

TEST_F(TMXTiledMapTest, AutomaticVertexZCountsRowsFromTheBack)
{
    MapSpec ortho{"orthogonal", 1, 10, 16, 16, 1, "", ""};
    ortho.body = layerXml("l", 1, 10, std::vector<uint32_t>(10, 1));
    ortho.body.insert(ortho.body.find("<data"), R"(<properties><property name="lm_vertexz" value="automatic"/></properties>)");
    LMTMXLayer* layer = loadLayer(ortho, "l");
    ASSERT_NE(layer, nullptr);
    // Automatic z on an orthogonal map is minus the row's distance from the bottom: row 0 of 10
    // gives −10 and row 9 gives −1.
    EXPECT_EQ(layer->vertexZForPos({0, 0}), -10);
    EXPECT_EQ(layer->vertexZForPos({0, 9}), -1);
    EXPECT_EQ(layer->textureAtlas()->quads()[0].bl.vertices.z, -10);

    MapSpec iso{"isometric", 4, 4, 64, 32, 1, layerXml("l", 4, 4, std::vector<uint32_t>(16, 1)), ""};
    iso.body.insert(iso.body.find("<data"), R"(<properties><property name="lm_vertexz" value="-3"/></properties>)");
    LMTMXLayer* fixedZ = loadLayer(iso, "l");
    ASSERT_NE(fixedZ, nullptr);
    EXPECT_EQ(fixedZ->vertexZForPos({3, 3}), -3);
    // The base64 alphabet has no '-', so the first "-3" in the body is the property's value.
    iso.body.replace(iso.body.find("-3"), 2, "automatic");
    LMTMXLayer* automaticZ = loadLayer(iso, "l");
    ASSERT_NE(automaticZ, nullptr);
    // On the isometric map automatic z is −(width + height − x − y): cell (1, 2) gives −(8 − 3).
    EXPECT_EQ(automaticZ->vertexZForPos({1, 2}), -(8 - 3));
}

TEST_F(TMXTiledMapTest, VisibleLayersBecomeChildrenTaggedInOrderBesideGroupsAndProperties)
{
    MapSpec spec;
    spec.head = R"(<properties><property name="level" value="3"/></properties>)";
    // The hidden layer sits between the two visible ones to show it takes no tag.
    spec.body = layerXml("a", 3, 2, {1, 1, 1, 1, 1, 1}) +
                layerXml("hidden", 3, 2, {1, 1, 1, 1, 1, 1}, "visible=\"0\"") + layerXml("b", 3, 2, {2, 2, 2, 2, 2, 2}) +
                R"(<objectgroup name="spawns"><object name="hero" x="16" y="0"/></objectgroup>)";
    LMRef<LMTMXTiledMap> map = load(spec);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->children()->count(), 2u);
    // Tags follow the visible layers' order: "a" gets 0 and "b" gets 1 even though "hidden" comes
    // before it.
    EXPECT_EQ(map->getChildByTag(0), map->layerNamed("a"));
    ASSERT_EQ(map->getChildByTag(1), map->layerNamed("b"));
    EXPECT_EQ(map->layerNamed("b")->zOrder(), 1);
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);

    ASSERT_NE(map->objectGroupNamed("spawns"), nullptr);
    EXPECT_NE(map->objectGroupNamed("spawns")->objectNamed("hero"), nullptr);
    EXPECT_EQ(map->objectGroupNamed("nothing"), nullptr);
    ASSERT_NE(map->propertyNamed("level"), nullptr);
    EXPECT_EQ(*map->propertyNamed("level"), PropertyValue("3"));
    // The tile with id 1 in the tileset is GID 2 when the first GID is 1.
    ASSERT_NE(map->propertiesForGID(2), nullptr);
    EXPECT_EQ(map->propertiesForGID(2)->at("solid"), PropertyValue("yes"));
    EXPECT_EQ(map->propertiesForGID(1), nullptr);
}

TEST_F(TMXTiledMapTest, LayersWithoutDataOrWithOnlyEmptyTilesDrawNothing)
{
    MapSpec spec;
    spec.body = R"(<layer name="bare" width="3" height="2"/>)" + layerXml("empty", 3, 2, {0, 0, 0, 0, 0, 0});
    LMRef<LMTMXTiledMap> map = load(spec);
    ASSERT_TRUE(map);
    for (const char* name : {"bare", "empty"}) {
        SCOPED_TRACE(name);
        LMTMXLayer* layer = map->layerNamed(name);
        ASSERT_NE(layer, nullptr);
        // Neither layer uses a tile, so neither gets a tileset.
        EXPECT_EQ(layer->tileset(), nullptr);
        EXPECT_EQ(layer->textureAtlas()->totalQuads(), 0u);
        EXPECT_EQ(layer->tileGIDAt({2, 1}), 0u);
        EXPECT_EQ(layer->tileAt({2, 1}), nullptr);
    }
    expectCells(*map, {0, 0, 0, 0, 0, 0});
    CaptureLog quiet;
    // With no tileset, any GID is refused.
    EXPECT_LM_ASSERT(map->layerNamed("bare")->setTileGID(1, {0, 0}), "TMXLayer: invalid gid");
}

TEST_F(TMXTiledMapTest, MisuseFailsItsAssertion)
{
    LMRef<LMTMXTiledMap> map = smallMap();
    ASSERT_TRUE(map);
    LMTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    LMRef<LMSprite> stranger = LMSprite::spriteWithTexture(layer->texture());
    MapSpec laterFirst;
    laterFirst.firstGid = 3;
    laterFirst.body = layerXml("l", 3, 2, {3, 4, 5, 6, 3, 3});
    // This layer's tileset starts at GID 3, so GID 2 is below it.
    LMTMXLayer* offsetLayer = loadLayer(laterFirst, "l");
    ASSERT_NE(offsetLayer, nullptr);
    CaptureLog quiet;
    // The map is 3 × 2, so x = 3, y = −1 and y = 2 all fall outside it.
    EXPECT_LM_ASSERT(layer->tileAt({3, 0}), "TMXLayer: invalid position");
    EXPECT_LM_ASSERT(layer->tileGIDAt({0, -1}), "TMXLayer: invalid position");
    EXPECT_LM_ASSERT(layer->setTileGID(1, {0, 2}), "TMXLayer: invalid position");
    EXPECT_LM_ASSERT(offsetLayer->setTileGID(2, {0, 0}), "TMXLayer: invalid gid");
    // A sprite that tileAt did not make can neither be added to a layer nor removed from one.
    EXPECT_LM_ASSERT(layer->addChild(stranger.get(), 0, 0),
                     "addChild: is not supported on LMTMXLayer. Instead use setTileGID:at:/tileAt:");
    EXPECT_LM_ASSERT(layer->removeChild(stranger.get(), true), "Tile does not belong to TMXLayer");
    EXPECT_LM_ASSERT(LMTMXTiledMap::tiledMapWithTMXFile(""), "TMXTiledMap: tmx file should not bi nil");
    layer->releaseMap();
    // Once the map is released, reading or removing cells asserts.
    EXPECT_LM_ASSERT(layer->tileAt({0, 0}), "TMXLayer: the tiles map has been released");
    EXPECT_LM_ASSERT(layer->removeTileAt({0, 0}), "TMXLayer: the tiles map has been released");
}

// What the file says never reaches an assertion: a map that cannot be drawn is refused, with
// the reason in the log.
TEST_F(TMXTiledMapTest, FilesThatCannotBeDrawnGiveNoMap)
{
    // A zero-byte file.
    std::ofstream(directory_ / "empty.png").flush();
    std::ofstream(directory_ / "text.png") << "not a picture";
    // A map with a layer but no tileset.
    std::ofstream(directory_ / "bare.tmx")
        << R"(<map width="3" height="2" tilewidth="16" tileheight="16"><layer name="l" width="3" height="2"/></map>)";
    const auto drawn = [](std::string tilesetImage, std::string orientation = "orthogonal",
                          std::string layerExtra = "") {
        MapSpec spec;
        spec.tilesetImage = std::move(tilesetImage);
        spec.orientation = std::move(orientation);
        spec.body = layerXml("l", 3, 2, {1, 2, 3, 4, 0, 2}, layerExtra);
        return spec;
    };
    // GID 2 lies below the first GID 3, which the loader treats as a second tileset.
    MapSpec belowFirst = drawn(R"(<image source="tiles.png"/>)");
    belowFirst.firstGid = 3;
    belowFirst.body = layerXml("l", 3, 2, {3, 4, 2, 3, 3, 3});
    MapSpec allBelowFirst = belowFirst;
    // No GID reaches the first GID 3, which is refused the same way.
    allBelowFirst.body = layerXml("l", 3, 2, {1, 2, 1, 2, 0, 1});
    MapSpec negativeWithoutData;
    // A negative layer size is refused by the reader before any tileset is checked.
    negativeWithoutData.body = R"(<layer name="l" width="-1" height="-1"/>)";
    MapSpec hexAutomatic = drawn(R"(<image source="tiles.png"/>)", "hexagonal");
    hexAutomatic.body = "<layer name=\"l\" width=\"3\" height=\"2\"><properties><property name=\"lm_vertexz\" "
                        "value=\"automatic\"/></properties><data encoding=\"base64\">" +
                        gidData({1, 2, 3, 4, 0, 2}) + "</data></layer>";
    const struct {
        const char* label;
        std::string file;
        std::string logged;
    } cases[] = {
        {"missing file", (directory_ / "missing.tmx").string(), "Error parsing file: "},
        {"refused by the reader", write(negativeWithoutData, "case1.tmx"), "TMX: layer size -1x-1 out of range"},
        {"no tileset", (directory_ / "bare.tmx").string(), "has no tileset"},
        {"tileset without image", write(drawn(""), "case2.tmx"), "TMX: tileset \"t\" has no image"},
        {"missing picture", write(drawn(R"(<image source="absent.png"/>)"), "case3.tmx"),
         "TMX: cannot load the tileset image"},
        {"empty picture", write(drawn(R"(<image source="empty.png"/>)"), "case4.tmx"),
         "TMX: cannot load the tileset image"},
        {"not a picture", write(drawn(R"(<image source="text.png"/>)"), "case5.tmx"),
         "TMX: cannot load the tileset image"},
        {"GIDs of two tilesets", write(belowFirst, "case6.tmx"), "TMX: Only 1 tilset per layer is supported"},
        {"GIDs all below the only tileset", write(allBelowFirst, "case9.tmx"),
         "TMX: Only 1 tilset per layer is supported"},
        {"hexagonal offset", write(drawn(R"(<image source="tiles.png"/>)", "hexagonal", R"(x="1")"), "case7.tmx"),
         "offset for hexagonal map not implemented yet"},
        {"hexagonal offset in y only", write(drawn(R"(<image source="tiles.png"/>)", "hexagonal", R"(y="1")"),
                                             "case10.tmx"),
         "offset for hexagonal map not implemented yet"},
        {"hexagonal automatic vertex z", write(hexAutomatic, "case8.tmx"), "TMX Hexa zOrder not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureLog log;
        // A refused file gives a null map instead of an assertion.
        EXPECT_FALSE(LMTMXTiledMap::tiledMapWithTMXFile(c.file));
        // One line names the map and why.
        EXPECT_TRUE(std::ranges::any_of(log.lines(), [&](const std::string& line) {
            // The matching line must hold both the file's path and the expected reason.
            return line.find(c.file) != std::string::npos && line.find(c.logged) != std::string::npos;
        })) << testing::PrintToString(log.lines());
    }
}

} // namespace
