/*
 * Tests LMTextureAtlas, which holds up to capacity quads over one texture together with a matching
 * 16-bit index buffer, and draws either all of them or a range. The editing tests fill slots with
 * marked quads whose first vertex x identifies them, then read the marks back through quads(). The
 * drawing tests use a 2 x 1 red and green texture and pixel-aligned rectangles, so each quad
 * paints a known colour at a known place. The index tests cover the pattern for each quad, its
 * restart every kQuadsPerDraw quads, and draws that cross that boundary; capacity changes, invalid
 * indices and re-initialization are checked for refusal or assertion.
 */
#include "textures/LMTextureAtlas.h"

#include "GLTestFixture.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace {

// A quad whose first vertex x marks it, so that moves can be followed.
lmV3F_C4B_T2F_Quad markedQuad(float mark)
{
    // Value-initialised, so every field except the mark is zero.
    lmV3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = mark;
    return quad;
}

// A pixel-aligned rectangle showing one texel column of a 2 x 1 texture (u from u0 to u1).
lmV3F_C4B_T2F_Quad rectQuad(float x, float y, float w, float h, float u0, float u1)
{
    const lmColor4B white{255, 255, 255, 255};
    lmV3F_C4B_T2F_Quad quad{};
    // v is 1 on the bottom vertices and 0 on the top ones, matching the texture's top-first rows.
    // With a 2-wide texture and nearest filtering, u from 0 to 0.5 covers only the red texel and u
    // from 0.5 to 1 only the green one.
    quad.bl = {{x, y, 0}, white, {u0, 1}};
    quad.br = {{x + w, y, 0}, white, {u1, 1}};
    quad.tl = {{x, y + h, 0}, white, {u0, 0}};
    quad.tr = {{x + w, y + h, 0}, white, {u1, 0}};
    return quad;
}

class TextureAtlasTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Left texel red, right texel green.
        const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
        texture_ = LMTexture2D::textureWithData(pixels, kLMPixelFormatRGBA8888, 2, 1, SizeMake(2, 1));
        ASSERT_TRUE(texture_);
        // Nearest filtering keeps each quad a single pure colour, with no blending across the
        // texel boundary.
        texture_->setAliasTexParameters();
    }

    void TearDown() override
    {
        // The texture is released before the base fixture tears down its GL setup.
        texture_ = nullptr;
        GLTestFixture::TearDown();
    }

    LMRef<LMTextureAtlas> atlasWithMarks(uint64_t capacity, std::initializer_list<float> marks)
    {
        LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), capacity);
        // Each updateQuad writes the next slot and raises totalQuads by one, so the marks fill
        // slots 0..n-1 in order.
        uint64_t index = 0;
        for (float mark : marks) {
            lmV3F_C4B_T2F_Quad quad = markedQuad(mark);
            atlas->updateQuad(&quad, index++);
        }
        return atlas;
    }

    static std::vector<float> marks(const LMTextureAtlas& atlas)
    {
        std::vector<float> result;
        for (uint64_t i = 0; i < atlas.totalQuads(); i++)
            result.push_back(atlas.quads()[i].tl.vertices.x);
        return result;
    }

    void prepareDrawing()
    {
        // A pixel projection plus the vertex, colour and texture-coordinate arrays make up the
        // state the atlas draws with. The clear leaves transparent black, kClear.
        setPixelProjection();
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    LMRef<LMTexture2D> texture_;
};

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kClear{0, 0, 0, 0};

TEST_F(TextureAtlasTest, IndicesFollowTheTwoTrianglePatternForEveryQuad)
{
    LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), 3);
    ASSERT_TRUE(atlas);
    // Quad q uses vertices 4q..4q+3 as the triangles (4q, 4q+1, 4q+2) and (4q+3, 4q+2, 4q+1),
    // which share the edge from 4q+1 to 4q+2. For q = 2 that gives 8, 9, 10, 11, 10, 9.
    const std::vector<GLushort> expected{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<GLushort>(atlas->indices(), atlas->indices() + 18), expected);
    EXPECT_EQ(atlas->totalQuads(), 0u);
    EXPECT_EQ(atlas->capacity(), 3u);
    EXPECT_EQ(atlas->texture(), texture_.get());
}

TEST_F(TextureAtlasTest, UpdatingASlotBeyondTheUsedOnesGrowsTotalQuadsOverZeroQuads)
{
    LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), 10);
    lmV3F_C4B_T2F_Quad quad = markedQuad(7);
    // Writing slot 5 of an empty atlas makes totalQuads 6, and slots 0..4 then read as all-zero
    // quads.
    atlas->updateQuad(&quad, 5);
    EXPECT_EQ(atlas->totalQuads(), 6u);
    EXPECT_EQ(marks(*atlas), (std::vector<float>{0, 0, 0, 0, 0, 7}));
    const lmV3F_C4B_T2F_Quad zero{};
    EXPECT_EQ(std::memcmp(&atlas->quads()[2], &zero, sizeof zero), 0);
}

TEST_F(TextureAtlasTest, QuadsMoveInsertAndRemoveInPlace)
{
    struct Case {
        const char* what;
        void (*edit)(LMTextureAtlas&);
        std::vector<float> expected;
    };
    // Every case starts from a fresh atlas holding 1, 2, 3 with room for four.
    // insertQuadFromIndex(from, to) takes the quad out of slot from and puts it at slot to,
    // shifting the quads in between, so moving 0 to 2 gives 2, 3, 1 and moving 2 to 0 gives 3, 1,
    // 2. insertQuad shifts later quads up, and removeQuadAtIndex shifts them down.
    const Case cases[] = {
        {"move 0 to 2", [](LMTextureAtlas& a) { a.insertQuadFromIndex(0, 2); }, {2, 3, 1}},
        {"move 2 to 0", [](LMTextureAtlas& a) { a.insertQuadFromIndex(2, 0); }, {3, 1, 2}},
        {"move onto itself", [](LMTextureAtlas& a) { a.insertQuadFromIndex(1, 1); }, {1, 2, 3}},
        {"insert at 1",
         [](LMTextureAtlas& a) {
             lmV3F_C4B_T2F_Quad q = markedQuad(9);
             a.insertQuad(&q, 1);
         },
         {1, 9, 2, 3}},
        {"remove 0", [](LMTextureAtlas& a) { a.removeQuadAtIndex(0); }, {2, 3}},
        {"remove last", [](LMTextureAtlas& a) { a.removeQuadAtIndex(2); }, {1, 2}},
        {"remove all", [](LMTextureAtlas& a) { a.removeAllQuads(); }, {}},
    };
    for (const Case& c : cases) {
        LMRef<LMTextureAtlas> atlas = atlasWithMarks(4, {1, 2, 3});
        c.edit(*atlas);
        EXPECT_EQ(marks(*atlas), c.expected) << c.what;
    }
}

TEST_F(TextureAtlasTest, ResizeKeepsTheQuadsThatFitAndClearsNewSlots)
{
    LMRef<LMTextureAtlas> atlas = atlasWithMarks(5, {1, 2, 3, 4, 5});
    // Shrinking below totalQuads drops the quads marked 3, 4 and 5 and lowers totalQuads to 2.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->capacity(), 2u);
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2}));

    ASSERT_TRUE(atlas->resizeCapacity(6));
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2}));
    // Growing builds indices for the new slots: quad 5's fourth index is 4 × 5 + 3 = 23.
    EXPECT_EQ(atlas->indices()[6 * 5 + 3], 23);
    lmV3F_C4B_T2F_Quad quad = markedQuad(8);
    // Slots 2 and 3 were never written after growing, and they read as zero once slot 4 raises
    // totalQuads to 5.
    atlas->updateQuad(&quad, 4);
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2, 0, 0, 8}));
}

TEST_F(TextureAtlasTest, CapacitiesBeyondTheLimitAreRefusedWithoutLosingQuads)
{
    CaptureLog log;
    // Capacities above kMaxCapacity are refused with null or false. UINT64_MAX / 8 quads, at more
    // than 8 bytes per quad, would take more bytes than 64 bits can count. The log output of these
    // refusals is captured.
    EXPECT_FALSE(LMTextureAtlas::textureAtlasWithTexture(texture_.get(), LMTextureAtlas::kMaxCapacity + 1));
    LMRef<LMTextureAtlas> atlas = atlasWithMarks(3, {1, 2, 3});
    EXPECT_FALSE(atlas->resizeCapacity(LMTextureAtlas::kMaxCapacity + 1));
    EXPECT_FALSE(atlas->resizeCapacity(UINT64_MAX / 8));
    // A refused resize leaves the capacity and every stored quad as they were.
    EXPECT_EQ(atlas->capacity(), 3u);
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2, 3}));
}

// 16-bit indices reach 16384 quads; past them the pattern starts again for the next range.
TEST_F(TextureAtlasTest, IndicesStartAgainForEachRangeOfSixteenBitIndices)
{
    LMRef<LMTextureAtlas> atlas = atlasWithMarks(3, {});
    ASSERT_TRUE(atlas->resizeCapacity(LMTextureAtlas::kQuadsPerDraw + 2));
    const GLushort* indices = atlas->indices();
    // With four vertices per quad, the last quad of the first range uses vertices 65532..65535.
    // Index kQuadsPerDraw * 6 - 3 is that quad's fourth index, 65535, the largest 16-bit value.
    EXPECT_EQ(indices[LMTextureAtlas::kQuadsPerDraw * 6 - 3], 65535);
    // The next range repeats the pattern from 0, so its indices count from that range's first
    // vertex.
    const GLushort* nextRange = indices + LMTextureAtlas::kQuadsPerDraw * 6;
    EXPECT_EQ((std::vector<GLushort>(nextRange, nextRange + 12)),
              (std::vector<GLushort>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
}

TEST_F(TextureAtlasTest, IndexViolationsFailWithTheirTexts)
{
    // Capacity 3 with 2 quads. Index 3 is out of range for both update and insert, and index 2,
    // equal to totalQuads, is out of range for moves and removal.
    LMRef<LMTextureAtlas> atlas = atlasWithMarks(3, {1, 2});
    lmV3F_C4B_T2F_Quad quad{};
    EXPECT_LM_ASSERT(atlas->updateQuad(&quad, 3), "updateQuadWithTexture: Invalid index");
    EXPECT_LM_ASSERT(atlas->insertQuad(&quad, 3), "insertQuadWithTexture: Invalid index");
    EXPECT_LM_ASSERT(atlas->insertQuadFromIndex(0, 2), "insertQuadFromIndex:atIndex: Invalid index");
    EXPECT_LM_ASSERT(atlas->insertQuadFromIndex(2, 0), "insertQuadFromIndex:atIndex: Invalid index");
    EXPECT_LM_ASSERT(atlas->removeQuadAtIndex(2), "removeQuadAtIndex: Invalid index");
    // This insert fills the third and last slot, so a further insert finds no room even at a valid
    // index.
    atlas->insertQuad(&quad, 0);
    EXPECT_LM_ASSERT(atlas->insertQuad(&quad, 0), "invalid totalQuads");
    // An atlas that has been initialised once cannot be initialised again.
    EXPECT_LM_ASSERT(atlas->initWithTexture(texture_.get(), 3), "LMTextureAtlas re-initialization is not allowed");
}

TEST_F(TextureAtlasTest, DrawsQuadsFromOneTextureAndRangesOfThem)
{
    LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), 4);
    // Red fills x 0..8 and green fills x 16..24, leaving x 8..16 as an empty gap.
    lmV3F_C4B_T2F_Quad red = rectQuad(0, 0, 8, 8, 0, 0.5f);
    lmV3F_C4B_T2F_Quad green = rectQuad(16, 0, 8, 8, 0.5f, 1);
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&green, 1);
    prepareDrawing();

    atlas->drawQuads();
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(pixelAt(20, 4), kGreen);
    EXPECT_EQ(pixelAt(12, 4), kClear);

    glClear(GL_COLOR_BUFFER_BIT);
    // drawNumberOfQuads(n, start) draws n quads from start; here that is just quad 1, the green
    // one.
    atlas->drawNumberOfQuads(1, 1);
    EXPECT_EQ(pixelAt(4, 4), kClear);
    EXPECT_EQ(pixelAt(20, 4), kGreen);

    // Ranges past the capacity draw only what exists.
    glClear(GL_COLOR_BUFFER_BIT);
    // Counts and starts past totalQuads are cut down to the quads that exist, so (100, 0) draws
    // both quads and (1, 100) draws none, with no GL error.
    atlas->drawNumberOfQuads(100, 0);
    atlas->drawNumberOfQuads(1, 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixelAt(20, 4), kGreen);
}

// A draw that starts inside one range of 16-bit indices and crosses into the next: each part
// draws its own quads, not those of the first range whose indices the second one repeats.
TEST_F(TextureAtlasTest, ADrawCrossingIntoTheNextIndexRangeDrawsTheQuadsOfBoth)
{
    constexpr uint64_t kRange = LMTextureAtlas::kQuadsPerDraw;
    LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), kRange + 2);
    lmV3F_C4B_T2F_Quad lastOfFirst = rectQuad(0, 0, 8, 8, 0, 0.5f);
    lmV3F_C4B_T2F_Quad firstOfNext = rectQuad(16, 0, 8, 8, 0.5f, 1);
    lmV3F_C4B_T2F_Quad firstOfFirst = rectQuad(32, 0, 8, 8, 0, 0.5f);
    atlas->updateQuad(&firstOfFirst, 0);
    atlas->updateQuad(&lastOfFirst, kRange - 1);
    atlas->updateQuad(&firstOfNext, kRange);
    prepareDrawing();

    // Quads kRange - 1 and kRange straddle the index restart. Pixel 36 staying clear shows that
    // the restarted indices were applied to quad kRange, not to quad 0 at x 32.
    atlas->drawNumberOfQuads(2, kRange - 1);
    EXPECT_EQ(pixelAt(4, 4), kRed);
    EXPECT_EQ(pixelAt(20, 4), kGreen);
    EXPECT_EQ(pixelAt(36, 4), kClear) << "the first range's first quad is not drawn";
}

TEST_F(TextureAtlasTest, AChangeOutsideTheDrawnRangeReachesALaterDraw)
{
    LMRef<LMTextureAtlas> atlas = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), 2);
    lmV3F_C4B_T2F_Quad red = rectQuad(0, 0, 8, 8, 0, 0.5f);
    lmV3F_C4B_T2F_Quad green = rectQuad(16, 0, 8, 8, 0.5f, 1);
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&green, 1);
    prepareDrawing();
    atlas->drawQuads();

    // Quad 1 moves to x 32 after a draw has already used the quads. The next draw covers only quad
    // 0, and the full draw after it must still pick up the moved quad.
    green = rectQuad(32, 0, 8, 8, 0.5f, 1);
    atlas->updateQuad(&green, 1);
    atlas->drawNumberOfQuads(1);
    glClear(GL_COLOR_BUFFER_BIT);
    atlas->drawQuads();
    EXPECT_EQ(pixelAt(20, 4), kClear);
    EXPECT_EQ(pixelAt(36, 4), kGreen);
}

TEST_F(TextureAtlasTest, DescriptionCountsTheQuads)
{
    LMRef<LMTextureAtlas> atlas = atlasWithMarks(3, {1, 2});
    // The pattern expects the hex address and then the count after two spaces.
    EXPECT_THAT(atlas->description(), ::testing::MatchesRegex("<LMTextureAtlas = [0-9A-F]{8,} \\| totalQuads =  2>"));
}

} // namespace
