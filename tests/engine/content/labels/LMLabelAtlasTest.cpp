/*
 * Tests the fixed-grid atlas label, where each character picks a cell of a character-map image
 * counted from a start character. LabelFixture's writeCharMap writes that image. Quads are read
 * straight from the label's texture atlas to check texture coordinates and vertices, then the
 * label is drawn with a pixel projection and sampled.
 */
#include "LabelTestSupport.h"

#include "content/labels/LMLabelAtlas.h"

namespace {

class LabelAtlasTest : public LabelFixture {};

// Copies quad number index from the atlas, one quad per character in string order; there is no
// bounds check.
lmV3F_C4B_T2F_Quad quadAt(const LMLabelAtlas& label, uint64_t index)
{
    return label.textureAtlas()->quads()[index];
}

TEST_F(LabelAtlasTest, CharactersMapToCellsFromTheStartCharacter)
{
    // 256 × 64 image of 16 × 24 cells, 16 per row; "." first, so "0" is cell 2.
    const std::string file = writeCharMap("map.png", 16, 2, 16, 24);
    LMRef<LMLabelAtlas> label = LMLabelAtlas::labelWithString("0-", file, 16, 24, '.');
    ASSERT_TRUE(label);
    const lmV3F_C4B_T2F_Quad zero = quadAt(*label, 0);
    // u is column × cell width / image width: "0" − "." = 2, so its left edge is 2 × 16 / 256 =
    // 0.125 and its right edge is 3 × 16 / 256.
    EXPECT_FLOAT_EQ(zero.tl.texCoords.u, 0.125f);
    EXPECT_FLOAT_EQ(zero.tr.texCoords.u, 0.1875f);
    EXPECT_FLOAT_EQ(zero.tl.texCoords.v, 0);
    // v runs down from the top of the image, so the bottom of a row-0 cell is 24 / 64 = 0.375.
    EXPECT_FLOAT_EQ(zero.bl.texCoords.v, 0.375f);
    EXPECT_EQ(zero.tl.vertices, (lmVertex3F{0, 24, 0}));
    EXPECT_EQ(zero.br.vertices, (lmVertex3F{16, 0, 0}));
    // "-" is below "." : k = 255 wraps to the last column of row 15, far below the image.
    const lmV3F_C4B_T2F_Quad dash = quadAt(*label, 1);
    EXPECT_FLOAT_EQ(dash.tl.texCoords.u, 15 * 16 / 256.f);
    EXPECT_FLOAT_EQ(dash.tl.texCoords.v, 15 * 24 / 64.f);
    // The second character starts one cell width (16) to the right, whatever its texture cell.
    EXPECT_EQ(dash.bl.vertices, (lmVertex3F{16, 0, 0}));
}

TEST_F(LabelAtlasTest, LongerStringGrowsTheAtlas)
{
    const std::string file = writeCharMap("map.png", 4, 1, 8, 8);
    LMRef<LMLabelAtlas> label = LMLabelAtlas::labelWithString("ab", file, 8, 8, 'a');
    ASSERT_TRUE(label);
    // The atlas starts with as many quads as the first string has characters.
    EXPECT_EQ(label->textureAtlas()->capacity(), 2u);
    label->setString("abcda");
    EXPECT_EQ(label->textureAtlas()->capacity(), 5u);
    EXPECT_EQ(label->quadsToDraw(), 5u);
    // Width is 5 characters × 8 pixels and height one cell.
    EXPECT_EQ(label->contentSize(), SizeMake(40, 8));
    EXPECT_EQ(label->string(), "abcda");
}

TEST_F(LabelAtlasTest, DrawsEachCharacterFromItsCell)
{
    // Cells: a red, b green, c blue, d white.
    const std::string file = writeCharMap("map.png", 4, 1, 8, 8);
    LMRef<LMLabelAtlas> label = LMLabelAtlas::labelWithString("dcab", file, 8, 8, 'a');
    ASSERT_TRUE(label);
    setPixelProjection();
    setEngineDrawState();
    label->draw();
    // Each sample sits at a cell's centre, 8 pixels apart, in the order d, c, a, b. x 36 is past
    // the 32-pixel string and y 12 is above the 8-pixel cells, so both stay clear.
    EXPECT_EQ(pixelAt(4, 4), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(12, 4), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(20, 4), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(28, 4), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(36, 4), (RGBA{}));
    EXPECT_EQ(pixelAt(4, 12), (RGBA{}));
}

} // namespace
