/*
 * Tests LMAtlasNode over real PNG files written to a per-test temporary directory. It checks how
 * the cell grid follows from image size and tile size, and how the blend function and
 * opacity-modifies-RGB follow from whether the texture has premultiplied alpha. It also draws
 * through the GL fixture and reads a pixel back to see the tint. OneCellAtlas fills its single
 * quad itself, because the base updateAtlasValues asserts. TearDown empties the shared texture
 * cache and then deletes the directory.
 */
#include "nodes/LMAtlasNode.h"

#include "textures/LMTextureCache.h"

#include "image/Image.h"
#include "GLTestFixture.h"
#include "TestSupport.h"

#include <filesystem>
#include <vector>

namespace {

// Fills its first cell's quad over the given pixel rectangle, showing the whole texture.
class OneCellAtlas : public LMAtlasNode {
public:
    static LMRef<OneCellAtlas> make(const std::string& file)
    {
        // Tiles of 16×16 with capacity 1: a 16×16 image is exactly one cell and one quad.
        return lmInit(new OneCellAtlas, [&](OneCellAtlas& n) { return n.initWithTileFile(file, 16, 16, 1); });
    }
    void updateAtlasValues() override
    {
        // Vertex colours are black with zero alpha. The draw test shows the node's tint, not
        // these, reaches the pixels.
        const lmColor4B black{0, 0, 0, 0};
        lmV3F_C4B_T2F_Quad quad{};
        // The quad covers pixels 0..8 on both axes. Texture v runs top to bottom, so the bottom
        // corners take v = 1 and the top corners v = 0.
        quad.bl = {{0, 0, 0}, black, {0, 1}};
        quad.br = {{8, 0, 0}, black, {1, 1}};
        quad.tl = {{0, 8, 0}, black, {0, 0}};
        quad.tr = {{8, 8, 0}, black, {1, 0}};
        textureAtlas_->updateQuad(&quad, 0);
    }
};

class AtlasNodeTest : public GLTestFixture {
protected:
    void TearDown() override
    {
        LMTextureCache::purgeSharedTextureCache();
        std::filesystem::remove_all(directory_);
        GLTestFixture::TearDown();
    }

    // A PNG of one colour; a translucent alpha makes a premultiplied texture.
    std::string writeImage(const std::string& name, int width, int height, PixelRGBA pixel, ImageAlphaInfo alpha)
    {
        std::vector<uint8_t> pixels;
        // Four bytes per pixel in r, g, b, a order, which is why the row length passed below is
        // width × 4.
        for (int i = 0; i < width * height; i++)
            pixels.insert(pixels.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
        LMRef<Image> image = Image::imageWithPixels(width, height, 8, 32, width * 4, ColorModel::RGB, alpha,
                                                    std::move(pixels));
        std::filesystem::create_directories(directory_);
        const std::string path = directory_ + "/" + name;
        EXPECT_TRUE(image->writePNGToFile(path));
        return path;
    }

    // Each fixture instance gets its own directory, so tests never share image files.
    std::string directory_ = uniqueTempPath("atlas-node-test");
};

TEST_F(AtlasNodeTest, CellsAreCountedAcrossAndDownTheImage)
{
    // 256 / 16 = 16 cells across and 64 / 16 = 4 down. The item count of 8 sets both quadsToDraw
    // and the atlas capacity, not the 64 cells.
    const std::string file = writeImage("grid.png", 256, 64, {255, 255, 255, 255}, kImageAlphaNoneSkipLast);
    LMRef<LMAtlasNode> node = LMAtlasNode::atlasWithTileFile(file, 16, 16, 8);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->itemsPerRow(), 16u);
    EXPECT_EQ(node->itemsPerColumn(), 4u);
    EXPECT_EQ(node->quadsToDraw(), 8u);
    EXPECT_EQ(node->textureAtlas()->capacity(), 8u);
    // An opaque image is not premultiplied: blend with its alpha, colours stay as given.
    EXPECT_EQ(node->blendFunc(), (lmBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(node->doesOpacityModifyRGB());
    // Without premultiplied alpha, opacity does not touch the colour, so color() returns exactly
    // what was set.
    node->setOpacity(128);
    node->setColor({200, 100, 50});
    EXPECT_EQ(node->color(), (lmColor3B{200, 100, 50}));
    EXPECT_LM_ASSERT(node->updateAtlasValues(), "updateAtlasValue not overriden");
}

TEST_F(AtlasNodeTest, MissingImageGivesNoNode)
{
    CaptureLog log;
    // CaptureLog keeps the failed load's log lines out of the test output. A missing file yields a
    // null node rather than a node without a texture.
    EXPECT_FALSE(LMAtlasNode::atlasWithTileFile(directory_ + "/missing.png", 16, 16, 1));
}

TEST_F(AtlasNodeTest, PremultipliedTextureKeepsTheStandingBlendAndTintsWithPremultipliedColour)
{
    const std::string file = writeImage("white.png", 16, 16, {255, 255, 255, 255}, kImageAlphaPremultipliedLast);
    LMRef<OneCellAtlas> node = OneCellAtlas::make(file);
    ASSERT_TRUE(node);
    // ASSERT, not EXPECT: every later check depends on the texture being premultiplied.
    ASSERT_TRUE(node->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(node->blendFunc(), (lmBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(node->doesOpacityModifyRGB());

    node->setColor({255, 128, 0});
    node->setOpacity(128);
    EXPECT_EQ(node->color(), (lmColor3B{255, 128, 0}));

    node->updateAtlasValues();
    setPixelProjection();
    setEngineDrawState();
    node->draw();
    glDisable(GL_BLEND);
    // 255 x 128 / 255 = 128, 128 x 128 / 255 = 64; the quads' own black is ignored.
    const RGBA drawn = pixelAt(4, 4);
    EXPECT_NEAR(drawn.r, 128, 1);
    EXPECT_NEAR(drawn.g, 64, 1);
    EXPECT_EQ(drawn.b, 0);
    EXPECT_NEAR(drawn.a, 128, 1);

    // Switching the flag off shows the caller's colour unmodified.
    node->setOpacityModifyRGB(false);
    // Turning the flag off does not change the stored colour; color() still returns the caller's
    // value.
    EXPECT_EQ(node->color(), (lmColor3B{255, 128, 0}));
}

} // namespace
