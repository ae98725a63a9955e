/*
 * Tests a render texture: how it sizes its backing texture, how it fails on sizes or formats it
 * cannot use, and how begin and end swap the framebuffer, viewport and matrix and restore them,
 * also when nested. It also checks that snapshots, cached snapshot sprites and saved files keep
 * the drawn content upright. Each test builds canvases through the director fixture, draws into
 * them between begin and end, then reads pixels back as images, raw bytes or the screen frame. The
 * save tests point the data-directory environment variable at a temporary folder and put back its
 * earlier value afterwards.
 */
#include "../director/DirectorFixture.h"

#include "rendertexture/LMRenderTexture.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"
#include "sprites/LMSprite.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"
#include "textures/LMTextureSupport.h"

#include "image/Image.h"

#include "TempFolder.h"
#include "TestSupport.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

namespace fs = std::filesystem;

constexpr PixelRGBA kRed{255, 0, 0, 255};
constexpr PixelRGBA kBlue{0, 0, 255, 255};
constexpr PixelRGBA kClear{0, 0, 0, 0};
constexpr lmColor4B kRedColor{255, 0, 0, 255};
// The blend function expected on the canvas's own sprite and on snapshot sprites: source alpha
// over the rest.
constexpr lmBlendFunc kStraight{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

using Viewport = std::array<GLint, 4>;

// Reads the current framebuffer binding, so tests can check that a failed create or an end call
// leaves the earlier binding in place.
GLint boundFramebuffer()
{
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fbo);
    return fbo;
}

// The current viewport as x, y, width, height, compared whole against expected arrays.
Viewport viewport()
{
    Viewport v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Raw snapshot bytes are RGBA, four per pixel, row after row, with row 0 the top row, as the
// orientation test checks; pixel (3, 6) of a 20-wide buffer starts at byte (6 x 20 + 3) x 4 = 492.
PixelRGBA rawPixel(const std::vector<uint8_t>& raw, int width, int x, int row)
{
    // Each factor is widened to size_t before multiplying, so the offset cannot overflow int on
    // large images.
    const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {raw[at], raw[at + 1], raw[at + 2], raw[at + 3]};
}

// Colour channels may differ by the tolerance, which lets lossy encodings pass, but alpha must
// match exactly; the first mismatch stops the check and reports its coordinates.
void expectSolid(const Image& image, PixelRGBA colour, int tolerance = 0)
{
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const PixelRGBA p = image.pixelAt(x, y);
            ASSERT_NEAR(p.r, colour.r, tolerance) << x << "," << y;
            ASSERT_NEAR(p.g, colour.g, tolerance) << x << "," << y;
            ASSERT_NEAR(p.b, colour.b, tolerance) << x << "," << y;
            ASSERT_EQ(p.a, colour.a) << x << "," << y;
        }
    }
}

class LMRenderTextureTest : public DirectorFixture {
protected:
    // A transparent canvas with a 4 x 4 red square in its bottom-left corner; null when no canvas
    // could be made, for the caller to assert.
    static LMRef<LMRenderTexture> canvasWithRedCorner(double width, double height)
    {
        // A null canvas is handed straight back, so the caller's ASSERT_TRUE reports it.
        auto canvas = LMRenderTexture::renderTextureWithWidth(width, height);
        if (!canvas)
            return canvas;
        // Clearing to all zeros first leaves every pixel outside the square transparent, which the
        // orientation tests check.
        canvas->clear(0, 0, 0, 0);
        auto square = LMLayerColor::layerWithColor(kRedColor, 4, 4);
        // The layer is visited between begin and end, so it lands in the canvas's framebuffer, at
        // its origin in the bottom-left corner, rather than on screen.
        canvas->begin();
        square->visit();
        canvas->end();
        return canvas;
    }
};

// --- Construction ----------------------------------------------------------------------------

TEST_F(LMRenderTextureTest, ContentIsTruncatedPixelSizeInAPowerOfTwoTexture)
{
    // Each case gives the requested points and scale, the expected content in pixels (points times
    // scale, truncated) and the power-of-two texture holding it; for 10.6 x 5 at scale 2, 21.2
    // truncates to 21 and 10 stays 10, held in 32 x 16.
    struct Case {
        double width, height, scale;
        double contentWide, contentHigh;
        uint64_t textureWide, textureHigh;
    };
    for (const Case& c : {Case{320, 480, 1, 320, 480, 512, 512}, Case{100.7, 50, 1, 100, 50, 128, 64},
                          Case{10.6, 5, 2, 21, 10, 32, 16}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        // The global scale factor is set before each canvas is made, since it decides the pixel
        // size.
        lmContentScaleFactor = c.scale;
        auto canvas = LMRenderTexture::renderTextureWithWidth(c.width, c.height);
        ASSERT_TRUE(canvas);
        LMSprite* sprite = canvas->sprite();
        ASSERT_TRUE(sprite);
        LMTexture2D* texture = sprite->texture();
        EXPECT_EQ(texture->contentSizeInPixels(), SizeMake(c.contentWide, c.contentHigh));
        EXPECT_EQ(texture->pixelsWide(), c.textureWide);
        EXPECT_EQ(texture->pixelsHigh(), c.textureHigh);
        EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatRGBA8888);
        EXPECT_EQ(sprite->parent(), canvas.get());
        // The sprite is flipped vertically, so content drawn into the canvas shows upright on
        // screen, as a later test checks.
        EXPECT_FLOAT_EQ(sprite->scaleY(), -1);
        EXPECT_EQ(sprite->blendFunc(), kStraight);

        // The snapshot covers only the content area, not the whole power-of-two texture.
        auto image = canvas->getUIImageFromBuffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(c.contentWide));
        EXPECT_EQ(image->pixelHeight(), static_cast<int>(c.contentHigh));
    }
}

TEST_F(LMRenderTextureTest, SizesNoTextureCanHoldFailWithoutDisturbingTheFramebuffer)
{
    const GLint screen = boundFramebuffer();
    const double huge = lmCurrentTextureSupport().maxTextureSize;
    // Zero width, a height that truncates to zero pixels, a negative width, a width past the
    // largest texture and NaN must each fail.
    for (const Size size : {SizeMake(0, 10), SizeMake(10, 0.5), SizeMake(-8, 8), SizeMake(huge + 1, 8),
                            SizeMake(std::numeric_limits<double>::quiet_NaN(), 8)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        CaptureLog log;
        EXPECT_FALSE(LMRenderTexture::renderTextureWithWidth(size.width, size.height));
        // Each failure writes exactly one log line and leaves the framebuffer binding as it was.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(boundFramebuffer(), screen);
    }
}

TEST_F(LMRenderTextureTest, FormatTheFramebufferCannotTakeFailsTheInit)
{
    const GLint screen = boundFramebuffer();
    CaptureLog log;
    // A format the framebuffer cannot take fails the create, and the log names the attach step.
    EXPECT_FALSE(LMRenderTexture::renderTextureWithWidth(8, 8, kLMPixelFormatAI88));
    EXPECT_TRUE(log.contains("Render Texture: Could not attach texture to framebuffer"));
    EXPECT_EQ(boundFramebuffer(), screen);
}

TEST_F(LMRenderTextureTest, AlphaOnlyFormatFailsItsAssertion)
{
    EXPECT_LM_ASSERT(LMRenderTexture::renderTextureWithWidth(8, 8, kLMPixelFormatA8),
                     "only RGB and RGBA formats are valid for a render texture");
}

TEST_F(LMRenderTextureTest, SixteenBitCanvasRendersButItsSnapshotsFailTheirAssertion)
{
    // A 16-bit canvas can be made and cleared, but each of the three snapshot calls asserts, since
    // snapshots need RGBA8888.
    auto canvas = LMRenderTexture::renderTextureWithWidth(8, 8, kLMPixelFormatRGB565);
    ASSERT_TRUE(canvas);
    canvas->clear(1, 0, 0, 1);
    const std::function<void()> snapshots[] = {
        [&] { canvas->getUIImageFromBuffer(); },
        [&] { canvas->getUIImageFromBufferNew(); },
        [&] { canvas->getUIImageAsDataFromBuffer(kLMImageFormatRawData); },
    };
    for (const auto& snapshot : snapshots)
        EXPECT_LM_ASSERT(snapshot(), "only RGBA8888 can be saved as image");
}

// --- begin / end -----------------------------------------------------------------------------

TEST_F(LMRenderTextureTest, NestedPairsRestoreEachOuterFramebufferViewportAndMatrix)
{
    // Two canvases of different sizes let each viewport be told apart.
    auto outer = LMRenderTexture::renderTextureWithWidth(20, 10);
    auto inner = LMRenderTexture::renderTextureWithWidth(8, 4);
    ASSERT_TRUE(outer && inner);
    const GLint screen = boundFramebuffer();
    const Viewport screenViewport = viewport();
    std::array<GLfloat, 16> before{}, after{};
    // The modelview matrix is captured as well, since the nested pairs must leave it as found.
    glGetFloatv(GL_MODELVIEW_MATRIX, before.data());

    outer->begin();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(outer->fbo()));
    EXPECT_EQ(viewport(), (Viewport{0, 0, 20, 10}));
    inner->begin();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(inner->fbo()));
    EXPECT_EQ(viewport(), (Viewport{0, 0, 8, 4}));
    // Ending the inner pair brings back the outer canvas's framebuffer and viewport, not the
    // screen's.
    inner->end();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(outer->fbo()));
    EXPECT_EQ(viewport(), (Viewport{0, 0, 20, 10}));
    outer->end();

    EXPECT_EQ(boundFramebuffer(), screen);
    EXPECT_EQ(viewport(), screenViewport);
    glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
    EXPECT_EQ(after, before);
}

TEST_F(LMRenderTextureTest, ClearKeepsTheStandingClearColourAndClampsComponents)
{
    auto canvas = LMRenderTexture::renderTextureWithWidth(4, 2);
    ASSERT_TRUE(canvas);
    // A standing clear colour is set first, to show that clear leaves it in place afterwards.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    // Components above one are clamped, so 255 clears to opaque white and every raw byte reads
    // 255.
    canvas->clear(255, 255, 255, 255);
    std::array<GLfloat, 4> clearColour{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
    EXPECT_EQ(clearColour, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(canvas->getUIImageAsDataFromBuffer(kLMImageFormatRawData), std::vector<uint8_t>(4 * 2 * 4, 255));
}

// --- Orientation -----------------------------------------------------------------------------

TEST_F(LMRenderTextureTest, SquareDrawnAtTheBottomLeftIsAtTheBottomLeftOfEverySnapshot)
{
    // Both projections must put the square at the bottom-left of the snapshot.
    for (const lmProjection projection : {kLMDirectorProjection2D, kLMDirectorProjection3D}) {
        SCOPED_TRACE(projection);
        director_->setProjection(projection);
        auto canvas = canvasWithRedCorner(20, 10);
        ASSERT_TRUE(canvas);

        auto image = canvas->getUIImageFromBuffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->alphaInfo(), kImageAlphaPremultipliedLast);
        // In the 20 x 10 image row 9 is the bottom row: the square covers x 0 to 3 and y 6 to 9,
        // so (4, 9) and (0, 5) lie just outside it.
        EXPECT_EQ(image->pixelAt(0, 9), kRed);
        EXPECT_EQ(image->pixelAt(3, 6), kRed);
        EXPECT_EQ(image->pixelAt(4, 9), kClear);
        EXPECT_EQ(image->pixelAt(0, 5), kClear);
        EXPECT_EQ(image->pixelAt(0, 0), kClear);

        const std::vector<uint8_t> raw = canvas->getUIImageAsDataFromBuffer(kLMImageFormatRawData);
        ASSERT_EQ(raw.size(), 20u * 10 * 4);
        EXPECT_EQ(rawPixel(raw, 20, 0, 9), kRed);
        EXPECT_EQ(rawPixel(raw, 20, 3, 6), kRed);
        EXPECT_EQ(rawPixel(raw, 20, 0, 0), kClear);
    }
}

TEST_F(LMRenderTextureTest, ItsSpriteShowsTheContentUprightOnScreen)
{
    director_->setProjection(kLMDirectorProjection2D);
    // A canvas the size of the fixture's frame, placed at the frame's centre, so that its pixels
    // line up with the screen's.
    auto canvas = LMRenderTexture::renderTextureWithWidth(kWidth, kHeight);
    ASSERT_TRUE(canvas);
    canvas->clear(0, 0, 1, 1);
    auto square = LMLayerColor::layerWithColor(kRedColor, 8, 8);
    canvas->begin();
    square->visit();
    canvas->end();
    canvas->setPosition(PointMake(kWidth / 2, kHeight / 2));

    auto scene = LMScene::node();
    scene->addChild(canvas.get());
    director_->runWithScene(scene.get());
    turn();

    // Red must fill the 8 x 8 square from (0, 0) to (7, 7), with the blue clear colour just beside
    // it and at (0, 31).
    EXPECT_EQ(pixelAt(0, 0), (FrameImage::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(7, 7), (FrameImage::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(8, 7), (FrameImage::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(0, 31), (FrameImage::Pixel{0, 0, 255, 255}));
}

// --- Encoded snapshots -----------------------------------------------------------------------

TEST_F(LMRenderTextureTest, EncodedSnapshotsDecodeToTheContent)
{
    auto canvas = LMRenderTexture::renderTextureWithWidth(12, 6);
    ASSERT_TRUE(canvas);
    // Here clear takes components from zero to one: 1, 0, 0, 1 is opaque red.
    canvas->clear(1, 0, 0, 1);

    const std::vector<uint8_t> raw = canvas->getUIImageAsDataFromBuffer(kLMImageFormatRawData);
    ASSERT_EQ(raw.size(), 12u * 6 * 4);
    EXPECT_EQ(rawPixel(raw, 12, 0, 0), kRed);

    struct Case {
        int format;
        int tolerance;
    };
    // PNG must decode exactly; the other two formats are allowed two steps per channel.
    for (const Case c : {Case{kLMImageFormatPNG, 0}, Case{kLMImageFormatJPEG, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.format);
        auto decoded = Image::imageWithData(canvas->getUIImageAsDataFromBuffer(c.format));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixelWidth(), 12);
        EXPECT_EQ(decoded->pixelHeight(), 6);
        expectSolid(*decoded, kRed, c.tolerance);
    }
}

// --- Snapshot sprites ------------------------------------------------------------------------

class SnapshotSpriteTest : public LMRenderTextureTest {
protected:
    // Draws the sprite over a transparent 8 x 8 canvas, centred; answers the pixels top row first.
    static std::vector<uint8_t> drawnOverTransparency(LMSprite* sprite)
    {
        // The target is read back as raw data, top row first, so row 7 is the bottom row.
        auto target = LMRenderTexture::renderTextureWithWidth(8, 8);
        target->clear(0, 0, 0, 0);
        sprite->setPosition(PointMake(4, 4));
        target->begin();
        sprite->visit();
        target->end();
        return target->getUIImageAsDataFromBuffer(kLMImageFormatRawData);
    }

    static std::optional<std::string> cacheKeyOf(const LMTexture2D* texture)
    {
        // Searches the keys "0" to "999" of the shared texture cache for this texture; a texture
        // cached under any other key is not found.
        for (int key = 0; key < 1000; ++key) {
            if (LMTextureCache::sharedTextureCache()->textureForKey(std::to_string(key)).get() == texture)
                return std::to_string(key);
        }
        return std::nullopt;
    }
};

TEST_F(SnapshotSpriteTest, SpriteShowsAnOpaqueUprightCopyKeptInTheCache)
{
    director_->setProjection(kLMDirectorProjection2D);
    auto canvas = canvasWithRedCorner(8, 8);
    ASSERT_TRUE(canvas);
    auto sprite = canvas->getUIImageFromBufferNew();
    ASSERT_TRUE(sprite);
    // The snapshot sprite blends with straight alpha, like the canvas's own sprite.
    EXPECT_EQ(sprite->blendFunc(), kStraight);
    EXPECT_TRUE(cacheKeyOf(sprite->texture()));

    // Drawn over transparency, the square shows red at the bottom-left and the rest shows opaque
    // black where the canvas was transparent: the copy carries no alpha.
    const std::vector<uint8_t> shown = drawnOverTransparency(sprite.get());
    EXPECT_EQ(rawPixel(shown, 8, 0, 7), kRed);
    EXPECT_EQ(rawPixel(shown, 8, 3, 4), kRed);
    EXPECT_EQ(rawPixel(shown, 8, 4, 7), (PixelRGBA{0, 0, 0, 255}));
    EXPECT_EQ(rawPixel(shown, 8, 0, 0), (PixelRGBA{0, 0, 0, 255}));
}

TEST_F(SnapshotSpriteTest, SnapshotReplacesAnEarlierTextureUnderItsKey)
{
    director_->setProjection(kLMDirectorProjection2D);
    // A 1 x 1 opaque blue image, used to fill every key from "0" to "999" before the snapshot.
    auto blue = Image::imageWithPixels(1, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                       {kBlue.r, kBlue.g, kBlue.b, 255});
    std::vector<LMRef<LMTexture2D>> stale;
    // Holding the returned textures keeps each alive, so a snapshot reusing one of them would be
    // caught by identity.
    for (int key = 0; key < 1000; ++key)
        stale.push_back(LMTextureCache::sharedTextureCache()->addCGImage(blue.get(), std::to_string(key)));

    auto canvas = LMRenderTexture::renderTextureWithWidth(8, 8);
    canvas->clear(1, 0, 0, 1);
    auto sprite = canvas->getUIImageFromBufferNew();
    ASSERT_TRUE(sprite);
    // The snapshot must be a texture different from every earlier one and still be found under one
    // of those keys, so it replaced an entry.
    for (const auto& old : stale)
        ASSERT_NE(sprite->texture(), old.get());
    EXPECT_TRUE(cacheKeyOf(sprite->texture()));
    // Its centre pixel is the canvas's red, not the blue it replaced.
    EXPECT_EQ(rawPixel(drawnOverTransparency(sprite.get()), 8, 4, 4), kRed);
}

// --- Saving ----------------------------------------------------------------------------------

class SaveBufferTest : public LMRenderTextureTest {
protected:
    void SetUp() override
    {
        LMRenderTextureTest::SetUp();
        // Any earlier value of the variable is kept so TearDown can restore it.
        if (const char* saved = std::getenv("GRAFONA_DATA_DIR"))
            savedDataDir_ = saved;
        // Saved files are to go into the documents path inside the temporary folder; the refusal
        // test expects that path to stay absent after refused saves.
        setenv("GRAFONA_DATA_DIR", documents_.c_str(), 1);
        canvas_ = LMRenderTexture::renderTextureWithWidth(10, 4);
        ASSERT_TRUE(canvas_);
        canvas_->clear(1, 0, 0, 1);
    }

    void TearDown() override
    {
        // The variable is put back as found, or removed if it was unset, so later tests see the
        // environment unchanged.
        if (savedDataDir_)
            setenv("GRAFONA_DATA_DIR", savedDataDir_->c_str(), 1);
        else
            unsetenv("GRAFONA_DATA_DIR");
        canvas_ = nullptr;
        LMRenderTextureTest::TearDown();
    }

    TempFolder folder_;
    // Member order matters: root_ is built from folder_ and documents_ from root_, each declared
    // just before.
    const fs::path root_ = folder_.path();
    const fs::path documents_ = root_ / "documents";
    std::optional<std::string> savedDataDir_;
    LMRef<LMRenderTexture> canvas_;
};

TEST_F(SaveBufferTest, SavedFilesRoundTripThroughTheDecoders)
{
    // Files land in the documents folder named by the variable; each is read back and compared
    // with the red clear colour.
    ASSERT_TRUE(canvas_->saveBuffer("canvas.png", kLMImageFormatPNG));
    auto png = Image::imageWithContentsOfFile(documents_ / "canvas.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 10);
    EXPECT_EQ(png->pixelHeight(), 4);
    expectSolid(*png, kRed);

    // Saved with no format argument, the file still decodes, within a tolerance of two per
    // channel.
    ASSERT_TRUE(canvas_->saveBuffer("canvas.jpg"));
    auto jpeg = Image::imageWithContentsOfFile(documents_ / "canvas.jpg");
    ASSERT_TRUE(jpeg);
    expectSolid(*jpeg, kRed, 2);

    ASSERT_TRUE(canvas_->saveBuffer("canvas raw", kLMImageFormatRawData));
    // Raw data is just the pixels: 10 x 4 pixels at 4 bytes each, 160 bytes.
    EXPECT_EQ(fs::file_size(documents_ / "canvas raw"), 10u * 4 * 4);
}

TEST_F(SaveBufferTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    const fs::path outside = root_ / "escape.png";
    // Each name must be refused: a parent step, an absolute path, a subfolder, empty, a leading
    // dot, "..", a backslash, an embedded NUL byte (the 8-character length keeps it) and a
    // 256-character name.
    const std::vector<std::string> names = {"../escape.png", outside.string(), "sub/escape.png", "", ".hidden", "..",
                                            "a\\b.png", std::string("nul\0.png", 8), std::string(256, 'x')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CaptureLog log;
        EXPECT_FALSE(canvas_->saveBuffer(name, kLMImageFormatPNG));
        EXPECT_TRUE(log.contains("not a plain file name"));
    }
    // Nothing is written outside, and the documents folder is not created.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(documents_));
}

} // namespace
