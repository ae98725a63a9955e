/*
 * Exercises LMSprite in a live GL context. It first checks the quad's texture coordinates, corners
 * and colours under sub-rectangles, flips, content scale, trimmed and rotated frames and opacity,
 * then checks real draws pixel by pixel. The SpriteTest fixture supplies a pixel projection and
 * the engine's standing draw state through prepareDrawing, which each drawing test calls before
 * draw or visit, and it can read back the current blend factors. Its TearDown restores the global
 * content scale and empties the shared texture cache, so a scale or cached texture set by one test
 * does not reach the next. The remaining tests cover file loading through the cache, the assertion
 * text for each misuse, child handling and the description string.
 */
#include "sprites/LMSprite.h"

#include "actions/LMActionInstant.h"
#include "files/lmContentScale.h"
#include "scenes/LMLayerColor.h"
#include "sprites/LMSpriteBatchNode.h"
#include "textures/LMTextureCache.h"

#include "GLTestFixture.h"
#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <filesystem>

namespace {

// With two colours, premultipliedTexture gives a picture the draw tests read as red near its left
// edge and blue near its right edge.
constexpr PixelRGBA kRed{255, 0, 0, 255};
constexpr PixelRGBA kBlue{0, 0, 255, 255};
// The blend a sprite reports for a premultiplied texture, and the one the standing state holds:
// the source already carries its alpha, so it is added with factor one.
constexpr lmBlendFunc kStanding{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// The blend for straight-alpha textures and for a sprite with no texture: the source is scaled by
// its own alpha when drawn.
constexpr lmBlendFunc kStraight{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

// Exposes the frame offset, which only sprite frames set otherwise.
class TrimmedSprite : public LMSprite {
public:
    // Allocates the subclass and hands it to lmInit, with initWithTexture as the init step the
    // lambda returns.
    static LMRef<TrimmedSprite> make(LMTexture2D* texture)
    {
        return lmInit(new TrimmedSprite, [&](TrimmedSprite& s) { return s.initWithTexture(texture); });
    }
    // Writes the protected centre offset directly; setTextureRectInPixels then adds it to half the
    // gap between the trimmed and untrimmed sizes, as the trimmed test traces.
    void setFrameOffset(Point offset) { unflippedOffsetPositionFromCenter_ = offset; }
};

class SpriteTest : public GLTestFixture {
protected:
    void TearDown() override
    {
        // The scale loop below sets this global; putting it back keeps later tests at one point
        // per pixel.
        lmContentScaleFactor = 1;
        // Drops cached textures so that textures made in one test do not stay cached into the
        // next.
        LMTextureCache::purgeSharedTextureCache();
        GLTestFixture::TearDown();
    }

    // The engine's standing draw state, with the pixel projection.
    void prepareDrawing() const
    {
        setPixelProjection();
        // Clearing to transparent black makes any pixel no draw touched read back as 0, 0, 0, 0,
        // which several tests check.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        setEngineDrawState();
    }

    // Reads the blend factors GL holds right now, so a test can see what a draw left behind.
    static lmBlendFunc currentBlend()
    {
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        return {static_cast<GLenum>(src), static_cast<GLenum>(dst)};
    }
};

// Arguments go bottom-left, bottom-right, top-left, top-right, the order the cases table uses;
// each u and v is compared with float tolerance.
void expectTexCoords(const lmV3F_C4B_T2F_Quad& q, lmTex2F bl, lmTex2F br, lmTex2F tl, lmTex2F tr)
{
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, bl.u);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, bl.v);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, br.u);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, br.v);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, tl.u);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, tl.v);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, tr.u);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, tr.v);
}

// Only two opposite corners are given; the other two are built from their x and y, so this also
// checks that the quad is an axis-aligned rectangle at z 0.
void expectCorners(const lmV3F_C4B_T2F_Quad& q, lmVertex2F bl, lmVertex2F tr)
{
    EXPECT_EQ(q.bl.vertices, (lmVertex3F{bl.x, bl.y, 0}));
    EXPECT_EQ(q.br.vertices, (lmVertex3F{tr.x, bl.y, 0}));
    EXPECT_EQ(q.tl.vertices, (lmVertex3F{bl.x, tr.y, 0}));
    EXPECT_EQ(q.tr.vertices, (lmVertex3F{tr.x, tr.y, 0}));
}

// Every corner must carry the same colour, alpha included.
void expectColours(const lmV3F_C4B_T2F_Quad& q, lmColor4B c)
{
    EXPECT_EQ(q.bl.colors, c);
    EXPECT_EQ(q.br.colors, c);
    EXPECT_EQ(q.tl.colors, c);
    EXPECT_EQ(q.tr.colors, c);
}

TEST_F(SpriteTest, TextureCoordinatesAndCornersFollowRectFlipsAndContentScale)
{
    // 320 x 480 picture in a 512 x 512 texture.
    LMRef<LMTexture2D> texture = premultipliedTexture(320, 480, kRed, kBlue);
    ASSERT_TRUE(texture);
    // The 320 x 480 picture sits in a 512 x 512 texture, so coordinates are picture pixels over
    // 512: right edge 320 / 512 = 0.625, bottom 480 / 512 = 0.9375.
    ASSERT_EQ(texture->pixelsWide(), 512u);
    ASSERT_EQ(texture->pixelsHigh(), 512u);

    struct Case {
        const char* name;
        double scale;
        Rect rectInPoints; // RectZero: the whole texture
        bool flipX, flipY;
        lmTex2F bl, br, tl, tr;
        lmVertex2F cornerBL, cornerTR;
        Size contentSize;
    };
    // Top corners sample v 0 and bottom corners v 0.9375; flipY swaps v between top and bottom,
    // and flipX swaps u between left and right. The sub-rect 64, 128, 32, 64 gives u from 64 / 512
    // = 0.125 to 96 / 512 = 0.1875 and v from 128 / 512 = 0.25 to 192 / 512 = 0.375.
    const Case cases[] = {
        {"whole", 1, RectZero, false, false, {0, 0.9375f}, {0.625f, 0.9375f}, {0, 0}, {0.625f, 0}, {0, 0}, {320, 480},
         {320, 480}},
        {"flipY", 1, RectZero, false, true, {0, 0}, {0.625f, 0}, {0, 0.9375f}, {0.625f, 0.9375f}, {0, 0}, {320, 480},
         {320, 480}},
        {"flipX", 1, RectZero, true, false, {0.625f, 0.9375f}, {0, 0.9375f}, {0.625f, 0}, {0, 0}, {0, 0}, {320, 480},
         {320, 480}},
        {"sub-rect", 1, RectMake(64, 128, 32, 64), false, false, {0.125f, 0.375f}, {0.1875f, 0.375f}, {0.125f, 0.25f},
         {0.1875f, 0.25f}, {0, 0}, {32, 64}, {32, 64}},
        // At scale 2 the rectangle in points covers twice as many pixels; the content size stays in points.
        {"scale 2", 2, RectMake(32, 64, 16, 32), false, false, {0.125f, 0.375f}, {0.1875f, 0.375f},
         {0.125f, 0.25f}, {0.1875f, 0.25f}, {0, 0}, {32, 64}, {16, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At scale 2 the rect 32, 64, 16, 32 becomes 64, 128, 32, 64 in pixels, giving the same
        // texture coordinates as the sub-rect case and corners 32 x 64, while the content size is
        // 16 x 32.
        lmContentScaleFactor = c.scale;
        LMRef<LMSprite> sprite = c.rectInPoints == RectZero ? LMSprite::spriteWithTexture(texture.get())
                                                             : LMSprite::spriteWithTexture(texture.get(), c.rectInPoints);
        ASSERT_TRUE(sprite);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // quad() is read after both flips, so the coordinates checked already include them.
        const lmV3F_C4B_T2F_Quad q = sprite->quad();
        expectTexCoords(q, c.bl, c.br, c.tl, c.tr);
        expectCorners(q, c.cornerBL, c.cornerTR);
        EXPECT_EQ(sprite->contentSize(), c.contentSize);
    }
}

TEST_F(SpriteTest, TrimmedAndRotatedFramesPlaceTheQuadInsideTheUntrimmedBox)
{
    LMRef<LMTexture2D> texture = premultipliedTexture(64, 64, kRed, kBlue);
    LMRef<TrimmedSprite> sprite = TrimmedSprite::make(texture.get());
    sprite->setFrameOffset(PointMake(2, -3));
    sprite->setTextureRectInPixels(RectMake(0, 0, 10, 20), false, SizeMake(30, 40));
    // The offset is half the spare room plus the frame offset: x (30 - 10) / 2 + 2 = 12 and y (40
    // - 20) / 2 - 3 = 7. The 10 x 20 quad then reaches 22, 27.
    EXPECT_EQ(sprite->offsetPositionInPixels(), PointMake(12, 7));
    expectCorners(sprite->quad(), {12, 7}, {22, 27});
    // The content size takes the untrimmed 30 x 40, not the trimmed rect.
    EXPECT_EQ(sprite->contentSizeInPixels(), SizeMake(30, 40));

    sprite->setFlipX(true);
    // Flipping X negates the frame offset's x, giving 10 - 2 = 8, while y stays 7.
    EXPECT_EQ(sprite->offsetPositionInPixels(), PointMake(8, 7));
    sprite->setFlipY(true);
    // Flipping Y negates its y as well, giving 10 + 3 = 13.
    EXPECT_EQ(sprite->offsetPositionInPixels(), PointMake(8, 13));

    // Rotated: the height gives the horizontal extent, the width the vertical one.
    LMRef<TrimmedSprite> rotated = TrimmedSprite::make(texture.get());
    // In the 64 x 64 texture, u runs from 16 / 64 = 0.25 to (16 + 16) / 64 = 0.5 using the rect's
    // height, and v runs from 8 / 64 = 0.125 to (8 + 8) / 64 = 0.25 using its width.
    rotated->setTextureRectInPixels(RectMake(16, 8, 8, 16), true, SizeMake(8, 16));
    EXPECT_TRUE(rotated->textureRectRotated());
    const float left = 0.25f, right = 0.5f, top = 0.125f, bottom = 0.25f;
    // Rotated, the region's left edge feeds both bottom corners and its right edge both top
    // corners, while v runs from top to bottom along the quad's width.
    expectTexCoords(rotated->quad(), {left, top}, {left, bottom}, {right, top}, {right, bottom});
    rotated->setFlipX(true);
    // FlipX on a rotated frame swaps v between the left and right corners instead of u.
    expectTexCoords(rotated->quad(), {left, bottom}, {left, top}, {right, bottom}, {right, top});
}

TEST_F(SpriteTest, OpacityPremultipliesTheColourOnlyForPremultipliedTextures)
{
    LMRef<LMSprite> premultiplied = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kRed, kRed).get());
    LMRef<LMSprite> straight = LMSprite::spriteWithTexture(straightTexture(8, 8, kRed).get());
    // The opacity-modifies-RGB flag follows the texture's alpha kind, and so does the blend each
    // sprite reports.
    ASSERT_TRUE(premultiplied->doesOpacityModifyRGB());
    ASSERT_FALSE(straight->doesOpacityModifyRGB());
    EXPECT_EQ(premultiplied->blendFunc(), kStanding);
    EXPECT_EQ(straight->blendFunc(), kStraight);

    for (LMSprite* sprite : {premultiplied.get(), straight.get()}) {
        sprite->setColor({255, 255, 255});
        sprite->setOpacity(128);
        // color() returns the colour as set, not the scaled values stored in the quad.
        EXPECT_EQ(sprite->color(), (lmColor3B{255, 255, 255}));
    }
    // Premultiplied scales each channel by opacity, 255 * 128 / 255 = 128; straight keeps the
    // colour and carries opacity in alpha alone.
    expectColours(premultiplied->quad(), {128, 128, 128, 128});
    expectColours(straight->quad(), {255, 255, 255, 128});

    // Colour set after opacity is premultiplied too; switching the flag keeps the caller's colour.
    premultiplied->setColor({200, 100, 0});
    // 200 * 128 / 255 is about 100.4 and 100 * 128 / 255 about 50.2, which are stored as 100 and
    // 50.
    expectColours(premultiplied->quad(), {100, 50, 0, 128});
    premultiplied->setOpacityModifyRGB(false);
    EXPECT_EQ(premultiplied->color(), (lmColor3B{200, 100, 0}));
    // With the flag off, the quad takes the stored colour unscaled and alpha stays 128.
    expectColours(premultiplied->quad(), {200, 100, 0, 128});
}

TEST_F(SpriteTest, SpriteWithoutTextureStartsWhiteEmptyAndStraightBlended)
{
    LMRef<LMSprite> sprite = LMSprite::sprite();
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->blendFunc(), kStraight);
    EXPECT_FALSE(sprite->doesOpacityModifyRGB());
    EXPECT_EQ(sprite->anchorPoint(), PointMake(0.5, 0.5));
    EXPECT_EQ(sprite->atlasIndex(), kLMSpriteIndexNotInitialized);
    EXPECT_EQ(sprite->textureRect(), RectZero);
    expectColours(sprite->quad(), {255, 255, 255, 255});
    EXPECT_EQ(sprite->honorParentTransform(), LM_HONOR_PARENT_TRANSFORM_ALL);
}

TEST_F(SpriteTest, DrawShowsTheTextureAndFlipsMirrorIt)
{
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(premultipliedTexture(32, 32, kRed, kBlue).get());
    prepareDrawing();
    // draw alone places the quad's own corners, 0 to 32, so the sprite fills x 0 to 31 and x 40
    // keeps the clear colour.
    sprite->draw();
    EXPECT_EQ(pixelAt(4, 16), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(28, 16), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(40, 16), (RGBA{0, 0, 0, 0}));

    // startWithTarget on this instant action sets the flip at once, with no scheduling.
    LMRef<LMAction> flip = LMFlipX::actionWithFlipX(true);
    flip->startWithTarget(sprite.get());
    EXPECT_TRUE(sprite->flipX());
    prepareDrawing();
    sprite->draw();
    // Mirrored, the blue half now lands on the left.
    EXPECT_EQ(pixelAt(4, 16), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(28, 16), (RGBA{255, 0, 0, 255}));
}

TEST_F(SpriteTest, ImageRowsAreDrawnTopRowAtTheTop)
{
    // Top half green, bottom half red: turn a two-colour picture by building it row-wise.
    std::vector<uint8_t> pixels;
    // Rows are appended from y 0, the first row in memory: rows 0 to 7 are green and rows 8 to 15
    // red, at four bytes per pixel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.insert(pixels.end(), {uint8_t(y < 8 ? 0 : 255), uint8_t(y < 8 ? 255 : 0), 0, 255});
    // 16 x 16 pixels, 8 bits per component, 32 bits per pixel and 64 bytes per row, which is 16
    // pixels times 4 bytes.
    LMRef<Image> image = Image::imageWithPixels(16, 16, 8, 32, 64, ColorModel::RGB, kImageAlphaPremultipliedLast,
                                                std::move(pixels));
    LMRef<LMSprite> sprite = LMSprite::spriteWithCGImage(image.get(), "rows");
    ASSERT_TRUE(sprite);
    prepareDrawing();
    sprite->draw();
    // The higher read-back y, 12, shows the green first rows, and y 3 shows the red later rows.
    EXPECT_EQ(pixelAt(8, 12), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(8, 3), (RGBA{255, 0, 0, 255}));
}

TEST_F(SpriteTest, StraightAlphaDrawSetsItsBlendAndRestoresTheStandingOne)
{
    const PixelRGBA halfRed{255, 0, 0, 128};
    LMRef<LMSprite> straight = LMSprite::spriteWithTexture(straightTexture(16, 16, halfRed).get());
    prepareDrawing();
    straight->draw();
    // After a straight-alpha draw the blend is back to the standing premultiplied one, not the
    // straight one it drew with.
    EXPECT_EQ(currentBlend(), kStanding);
    // Blended with its own alpha over transparent black: colour scaled by alpha.
    const RGBA drawn = pixelAt(8, 8);
    // Source alpha 128 scales red 255 to about 128 over the zero destination; the tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(drawn.r, 128, 1);
    EXPECT_EQ(drawn.g, 0);

    // A premultiplied sprite leaves the blend state alone: a deliberately odd standing state
    // survives its draw.
    LMRef<LMSprite> premultiplied = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kRed, kRed).get());
    prepareDrawing();
    // Set after prepareDrawing, so the sprite's draw is the only call that could change it.
    glBlendFunc(GL_ONE, GL_ZERO);
    premultiplied->draw();
    EXPECT_EQ(currentBlend(), (lmBlendFunc{GL_ONE, GL_ZERO}));
}

TEST_F(SpriteTest, SpritesDrawnInTurnShowTheirOwnQuadsWhateverDrewBetweenThem)
{
    // A red 16 x 16 sprite, a green layer that points the arrays at its own vertices, then two
    // sprites of other sizes and colours straight after each other.
    LMRef<LMNode> root = LMNode::node();
    LMRef<LMSprite> first = LMSprite::spriteWithTexture(premultipliedTexture(16, 16, kRed, kRed).get());
    // With the centred anchor, position 8, 8 puts the 16 x 16 quad on 0 to 16 on both axes.
    first->setPosition(PointMake(8, 8));
    // The 8 x 8 layer placed at 24, 0 covers the pixel read at 28, 4.
    LMRef<LMLayerColor> between = LMLayerColor::layerWithColor({0, 255, 0, 255}, 8, 8);
    between->setPosition(PointMake(24, 0));
    LMRef<LMSprite> dimmed = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kBlue, kBlue).get());
    dimmed->setPosition(PointMake(44, 4));
    // Colour 0, 0, 128 tints the blue texture to 128 blue; opacity stays 255, so premultiplying
    // leaves that value as it is.
    dimmed->setColor({0, 0, 128});
    LMRef<LMSprite> last = LMSprite::spriteWithTexture(premultipliedTexture(16, 16, kRed, kBlue).get());
    last->setPosition(PointMake(56, 24));
    root->addChild(first.get(), 0);
    root->addChild(between.get(), 1);
    root->addChild(dimmed.get(), 2);
    root->addChild(last.get(), 3);

    prepareDrawing();
    root->visit();
    EXPECT_EQ(pixelAt(8, 8), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(28, 4), (RGBA{0, 255, 0, 255}));
    // The 8 x 8 sprite centred at 44, 4 spans x 40 to 48; a stale 16 x 16 quad there would reach
    // 36 to 52 and cover x 38.
    EXPECT_EQ(pixelAt(44, 4), (RGBA{0, 0, 128, 255}));
    // The 8 x 8 sprite ends where a 16 x 16 quad would still cover.
    EXPECT_EQ(pixelAt(38, 4), (RGBA{0, 0, 0, 0}));
    // The last sprite spans 48 to 64 by 16 to 32; x 49 falls in its red left half and x 62 in its
    // blue right half.
    EXPECT_EQ(pixelAt(49, 17), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(62, 30), (RGBA{0, 0, 255, 255}));
}

TEST_F(SpriteTest, FilesLoadThroughTheCacheAndMissingOnesGiveNoSprite)
{
    const std::string directory = uniqueTempPath("sprite-test");
    // Each run writes into its own unique directory, which is removed at the end.
    std::filesystem::create_directories(directory);
    const std::string path = directory + "/pic.png";
    ASSERT_TRUE(twoColourImage(20, 10, kRed, kBlue)->writePNGToFile(path));

    LMRef<LMSprite> whole = LMSprite::spriteWithFile(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->textureRect(), RectMake(0, 0, 20, 10));
    LMRef<LMSprite> part = LMSprite::spriteWithFile(path, RectMake(10, 0, 10, 10));
    ASSERT_TRUE(part);
    // Both sprites come from the one cached texture for this path, so the pointers match.
    EXPECT_EQ(part->texture(), whole->texture());
    EXPECT_EQ(part->textureRect(), RectMake(10, 0, 10, 10));

    // A missing file gives a null sprite rather than an assertion, with or without a rect.
    EXPECT_FALSE(LMSprite::spriteWithFile(directory + "/missing.png"));
    EXPECT_FALSE(LMSprite::spriteWithFile(directory + "/missing.png", RectMake(0, 0, 1, 1)));
    std::filesystem::remove_all(directory);
}

TEST_F(SpriteTest, MisuseFailsWithItsText)
{
    LMRef<LMTexture2D> texture = premultipliedTexture(8, 8, kRed, kRed);
    // Each EXPECT_LM_ASSERT checks that the call fails an engine assertion with the given text.
    EXPECT_LM_ASSERT(LMSprite::spriteWithTexture(nullptr), "Invalid texture for sprite");
    EXPECT_LM_ASSERT(LMSprite::spriteWithTexture(nullptr, RectZero), "Invalid texture for sprite");
    EXPECT_LM_ASSERT(LMSprite::spriteWithFile(""), "Invalid filename for sprite");
    EXPECT_LM_ASSERT(LMSprite::spriteWithCGImage(nullptr, "k"), "Invalid CGImageRef for sprite");

    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(texture.get());
    LMRef<LMNode> stranger = LMNode::node();
    // A self-rendered sprite still checks child arguments and whether a reordered child belongs to
    // it.
    EXPECT_LM_ASSERT(sprite->addChild(nullptr, 0, 0), "Argument must be non-nil");
    EXPECT_LM_ASSERT(sprite->reorderChild(nullptr, 1), "Child must be non-nil");
    EXPECT_LM_ASSERT(sprite->reorderChild(stranger.get(), 1), "Child doesn't belong to Sprite");
    // Without a batch node, updateTransform is refused.
    EXPECT_LM_ASSERT(sprite->updateTransform(),
                     "updateTransform is only valid when LMSprite is being renderd using an LMSpriteBatchNode");

    LMRef<LMSpriteBatchNode> batch = LMSpriteBatchNode::batchNodeWithTexture(texture.get());
    LMRef<LMSprite> batched = LMSprite::spriteWithBatchNode(batch.get(), RectMake(0, 0, 4, 4));
    // Once bound to the batch node, the sprite refuses each call below with its own text.
    ASSERT_TRUE(batched->usesBatchNode());
    EXPECT_LM_ASSERT(batched->setTexture(texture.get()),
                     "LMSprite: setTexture doesn't work when the sprite is rendered using a LMSpriteBatchNode");
    EXPECT_LM_ASSERT(batched->updateBlendFunc(),
                     "LMSprite: updateBlendFunc doesn't work when the sprite is rendered using a LMSpriteBatchNode");
    EXPECT_LM_ASSERT(batched->draw(),
                     "If LMSprite is being rendered by LMSpriteBatchNode, LMSprite#draw SHOULD NOT be called");
    EXPECT_LM_ASSERT(batched->setIsRelativeAnchorPoint(false), "relativeTransformAnchor is invalid in LMSprite");
    EXPECT_LM_ASSERT(batched->addChild(stranger.get(), 0, 0),
                     "LMSprite only supports LMSprites as children when using LMSpriteBatchNode");
    LMRef<LMSprite> otherTexture = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kBlue, kBlue).get());
    // A batched child must also share the batch's texture, and otherTexture is built on a
    // different one.
    EXPECT_LM_ASSERT(batched->addChild(otherTexture.get(), 0, 0), "LMSprite is not using the same texture id");
    // An orphan made for a batch node has no batch node above it.
    batched->setParent(stranger.get());
    batched->setDirty(true);
    EXPECT_LM_ASSERT(batched->updateTransform(),
                     "LMSprite should be a LMSprite subclass. Probably you initialized an sprite with a batchnode, "
                     "but you didn't add it to the batch node.");
    // Undoes the hand-set parent before stranger goes out of scope.
    batched->setParent(nullptr);
}

TEST_F(SpriteTest, SelfRenderedChildrenComeAndGoAsNodes)
{
    LMRef<LMTexture2D> texture = premultipliedTexture(8, 8, kRed, kRed);
    LMRef<LMSprite> parent = LMSprite::spriteWithTexture(texture.get());
    LMRef<LMSprite> a = LMSprite::spriteWithTexture(texture.get());
    LMRef<LMNode> b = LMNode::node();
    parent->addChild(a.get(), 0, 1);
    parent->addChild(b.get(), 1, 2);
    // Raising a's z from 0 to 5 puts it after b, whose z is 1, so a becomes the last child.
    parent->reorderChild(a.get(), 5);
    EXPECT_EQ(parent->children()->lastObject(), a.get());
    parent->removeChild(b.get(), true);
    parent->removeChild(b.get(), true); // no longer a child: nothing happens
    EXPECT_EQ(parent->children()->count(), 1u);
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parent->children()->count(), 0u);
}

TEST_F(SpriteTest, DescriptionNamesRectTagAndAtlasIndex)
{
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kRed, kRed).get());
    sprite->setTag(7);
    const std::string text = sprite->description();
    EXPECT_NE(text.find("<LMSprite = "), std::string::npos) << text;
    // The rect prints with two decimals, and atlasIndex prints 4294967295, the largest 32-bit
    // unsigned value, for a sprite never added to a batch node.
    EXPECT_NE(text.find("| Rect = (0.00,0.00,8.00,8.00) | tag = 7 | atlasIndex = 4294967295>"), std::string::npos)
        << text;
}

} // namespace
