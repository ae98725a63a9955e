/*
 * Tests the free helpers behind LMTexture2D, namely power-of-two rounding, 16-bit pixel packing
 * and PVRTC data size, and then, through the Texture2DGL fixture, textures made from raw pixel
 * data in a live GL context. The GL tests upload small pixel sets, draw them 1:1 with nearest
 * filtering and read the framebuffer back in the texture's own top-first row order. They check
 * each upload format, content coordinates and sizes, the description text, wrap and mipmap rules
 * for non-power-of-two textures, and deletion of the GL name on release. One test raises the
 * global content scale factor, so TearDown puts it back to 1.
 */
#include "textures/LMTexture2D.h"

#include "files/lmContentScale.h"
#include "TextureDrawFixture.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <vector>

namespace {

TEST(NextPowerOfTwo, Table)
{
    // Zero maps to zero and exact powers map to themselves. The last two cases need more than 32
    // bits, so the rounding must work on the full 64-bit value.
    const std::pair<uint64_t, uint64_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {33, 64}, {64, 64}, {1024, 1024}, {1025, 2048},
        {(uint64_t{1} << 32) + 1, uint64_t{1} << 33}, {(uint64_t{1} << 63) - 5, uint64_t{1} << 63},
    };
    for (auto [n, expected] : cases)
        EXPECT_EQ(lmNextPowerOfTwo(n), expected) << n;
}

TEST(PixelConversion, SixteenBitFormatsTruncate)
{
    struct Case {
        lmPixelFormat format;
        uint8_t rgba[4];
        uint16_t expected;
    } cases[] = {
        {kLMPixelFormatRGBA4444, {255, 128, 0, 255}, 0xF80F},
        {kLMPixelFormatRGB5A1, {255, 128, 0, 255}, 0xFC01},
        {kLMPixelFormatRGB565, {255, 128, 0, 255}, 0xFC00},
        // Low bits are dropped, never rounded up.
        {kLMPixelFormatRGB565, {7, 3, 7, 255}, 0x0000},
        {kLMPixelFormatRGBA4444, {15, 31, 47, 15}, 0x0120},
        {kLMPixelFormatRGB5A1, {8, 8, 8, 127}, 0x0842},
        {kLMPixelFormatRGB5A1, {0, 0, 0, 128}, 0x0001},
        {kLMPixelFormatRGB565, {0, 255, 0, 0}, 0x07E0},
    };
    // Each channel keeps only its top bits. For (255, 128, 0, 255), RGBA4444 keeps 15, 8, 0, 15,
    // giving 0xF80F. RGB5A1 keeps 31, 16, 0 in five bits each plus 1 for alpha, giving 0xFC01.
    // RGB565 keeps 31, 32, 0 in five, six and five bits, giving 0xFC00. The single alpha bit of
    // RGB5A1 is 0 for an alpha of 127 and 1 for 128.
    for (const Case& c : cases)
        EXPECT_EQ(lmPackPixel16(c.format, c.rgba), c.expected) << "format " << c.format;
}

TEST(PixelConversion, PVRTCImageSizeHasAMinimumOf32Bytes)
{
    // The expected sizes fit side × side × bits / 8 with a floor of 32 bytes. For example, 4 and
    // 16 give 16 × 16 × 4 / 8 = 128, while 2 and 8 would give 16 and are raised to 32.
    EXPECT_EQ(lmPVRTCImageSize(2, 8), 32u);
    EXPECT_EQ(lmPVRTCImageSize(4, 8), 32u);
    EXPECT_EQ(lmPVRTCImageSize(4, 16), 128u);
    EXPECT_EQ(lmPVRTCImageSize(2, 512), 65536u);
}

class Texture2DGL : public TextureDrawFixture {
protected:
    void TearDown() override
    {
        lmContentScaleFactor = 1;
        TextureDrawFixture::TearDown();
    }

    // Draws the texture 1:1 with nearest filtering at (x, y) and answers the pixels it covers,
    // top row first (the texture's own row order).
    std::vector<RGBA> drawnRows(LMTexture2D& texture, int x, int y, int width, int height)
    {
        // Nearest filtering keeps each texel a single, exact pixel.
        texture.setAliasTexParameters();
        texture.drawInRect(RectMake(x, y, width, height));
        std::vector<RGBA> pixels;
        // Framebuffer rows count upwards from the bottom, so the top texture row is at y + height
        // - 1 and is read first.
        for (int row = height - 1; row >= 0; --row) {
            for (int column = 0; column < width; ++column)
                pixels.push_back(pixelAt(x + column, y + row));
        }
        return pixels;
    }

    GLint maxTextureSize() const
    {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        return size;
    }
};

// Four pixels (top-left, top-right, bottom-left, bottom-right) in every uploadable format.
TEST_F(Texture2DGL, EachFormatRoundTrips)
{
    const uint8_t source[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    // Packs the four RGBA8888 source pixels into four 16-bit values, 8 bytes in all, in the given
    // format.
    auto packed16 = [&](lmPixelFormat format) {
        std::vector<uint8_t> bytes(8);
        lmConvertRGBA8888Pixels(format, &source[0][0], reinterpret_cast<uint16_t*>(bytes.data()), 4);
        return bytes;
    };
    struct Case {
        lmPixelFormat format;
        std::vector<uint8_t> data;
        std::vector<RGBA> expected;
    } cases[] = {
        {kLMPixelFormatRGBA8888, std::vector<uint8_t>(&source[0][0], &source[0][0] + 16),
         {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
        {kLMPixelFormatRGB565, packed16(kLMPixelFormatRGB565),
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {kLMPixelFormatRGBA4444, packed16(kLMPixelFormatRGBA4444),
         {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
        {kLMPixelFormatRGB5A1, packed16(kLMPixelFormatRGB5A1),
         {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
        {kLMPixelFormatA8, {0, 0x40, 0x80, 0xFF},
         {{255, 255, 255, 0}, {255, 255, 255, 0x40}, {255, 255, 255, 0x80}, {255, 255, 255, 255}}},
        {kLMPixelFormatAI88, {0x10, 0xFF, 0x80, 0x40, 0xFF, 0, 0, 0x20},
         {{0x10, 0x10, 0x10, 0xFF}, {0x80, 0x80, 0x80, 0x40}, {255, 255, 255, 0}, {0, 0, 0, 0x20}}},
    };
    // RGB565 has no alpha, so every pixel reads back opaque. A8 draws white with the stored alpha.
    // AI88 takes byte pairs of intensity then alpha, so 0x10, 0xFF becomes grey 0x10, fully
    // opaque. The remaining formats keep the alphas 0 and 255 exactly.
    for (const Case& c : cases) {
        // The data and the content are both 2 x 2, so the drawn rectangle covers the whole stored
        // texture with no padding.
        LMRef<LMTexture2D> texture = LMTexture2D::textureWithData(c.data.data(), c.format, 2, 2, SizeMake(2, 2));
        ASSERT_TRUE(texture) << "format " << c.format;
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(drawnRows(*texture, 0, 0, 2, 2), c.expected) << "format " << c.format;
    }
}

TEST_F(Texture2DGL, ContentCoordinatesAndSizes)
{
    std::vector<uint8_t> pixels(512 * 512 * 4);
    LMRef<LMTexture2D> texture =
        LMTexture2D::textureWithData(pixels.data(), kLMPixelFormatRGBA8888, 512, 512, SizeMake(320, 480));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 512u);
    EXPECT_EQ(texture->pixelsHigh(), 512u);
    // 320 / 512 = 0.625 and 480 / 512 = 0.9375 of the stored texture hold content.
    EXPECT_FLOAT_EQ(texture->maxS(), 0.625f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.9375f);
    EXPECT_EQ(texture->contentSizeInPixels(), SizeMake(320, 480));
    // With a scale factor of 2, contentSize is expected to be the pixel size halved: 320 / 2 = 160
    // and 480 / 2 = 240.
    lmContentScaleFactor = 2;
    EXPECT_EQ(texture->contentSize(), SizeMake(160, 240));
    EXPECT_EQ(texture->bitsPerPixelForFormat(), 32u);
    EXPECT_NE(texture->name(), 0u);
    // The coordinates are printed with two decimals, so 0.625 and 0.9375 appear as 0.62 and 0.94.
    EXPECT_THAT(texture->description(),
                ::testing::MatchesRegex("<LMTexture2D = [0-9A-F]{8,} \\| Name = [0-9]+ \\| Dimensions = 512x512 \\| "
                                        "Coordinates = \\(0\\.62, 0\\.94\\)>"));
}

TEST_F(Texture2DGL, DrawAtPointDrawsTheContentTopRowUp)
{
    // A 4 x 4 texture whose content is the top-left 3 x 2 pixels.
    std::vector<uint8_t> alpha(16, 0);
    // Texture row 0 is the first four bytes, so the content rows use bytes 0..2 and 4..6. Every
    // texel gets a distinct alpha so that positions can be told apart.
    for (int i = 0; i < 3; ++i) {
        alpha[i] = static_cast<uint8_t>(10 + i);     // row 0: the picture's top row
        alpha[4 + i] = static_cast<uint8_t>(20 + i); // row 1
    }
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithData(alpha.data(), kLMPixelFormatA8, 4, 4, SizeMake(3, 2));
    ASSERT_TRUE(texture);
    texture->setAliasTexParameters();
    // An opaque black clear leaves alpha 255 wherever nothing is drawn, which separates untouched
    // pixels from drawn alpha values.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The point is the bottom-left of the content. Its lower row, texture row 1, lands on y 7 and
    // its top row on y 8, while padding column 3 and rows 2..3 are not drawn.
    texture->drawAtPoint(PointMake(5, 7));
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(pixelAt(5 + column, 8).a, 10 + column);
        EXPECT_EQ(pixelAt(5 + column, 7).a, 20 + column);
    }
    EXPECT_EQ(pixelAt(8, 7).a, 255) << "nothing drawn right of the content";
    EXPECT_EQ(pixelAt(5, 9).a, 255) << "nothing drawn above the content";
}

TEST_F(Texture2DGL, SizesGLCannotTakeAnswerNull)
{
    uint8_t pixel[4] = {};
    auto max = static_cast<uint64_t>(maxTextureSize());
    // A zero side is refused with null, and so is a width twice GL_MAX_TEXTURE_SIZE.
    EXPECT_FALSE(LMTexture2D::textureWithData(pixel, kLMPixelFormatRGBA8888, 0, 1, SizeMake(0, 1)));
    EXPECT_FALSE(LMTexture2D::textureWithData(pixel, kLMPixelFormatRGBA8888, 1, 0, SizeMake(1, 0)));
    EXPECT_FALSE(LMTexture2D::textureWithData(nullptr, kLMPixelFormatRGBA8888, max * 2, 1, SizeMake(1, 1)));
}

TEST_F(Texture2DGL, FormatsThatCannotBeUploadedAreAssertions)
{
    uint8_t pixel[4] = {};
    // I8 and the two PVRTC formats cannot go through textureWithData, and neither can the raw
    // values 0 and 10; each one asserts.
    for (auto format : {kLMPixelFormatI8, kLMPixelFormatPVRTC4, kLMPixelFormatPVRTC2, lmPixelFormat{0}, lmPixelFormat{10}})
        EXPECT_LM_ASSERT(LMTexture2D::textureWithData(pixel, format, 1, 1, SizeMake(1, 1)), "");
}

TEST_F(Texture2DGL, ParameterRulesForNPOTTextures)
{
    uint8_t pixels[3 * 3 * 4] = {};
    LMRef<LMTexture2D> npot = LMTexture2D::textureWithData(pixels, kLMPixelFormatRGBA8888, 3, 3, SizeMake(3, 3));
    ASSERT_TRUE(npot);
    lmTexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
    // Repeat wrapping and mipmaps need power-of-two sides, so the 3 x 3 texture asserts for both,
    // while the 2 x 2 texture accepts them.
    EXPECT_LM_ASSERT(npot->setTexParameters(&repeat), "GL_CLAMP_TO_EDGE should be used in NPOT textures");
    EXPECT_LM_ASSERT(npot->generateMipmap(), "Mimpap texture only works in POT textures");

    LMRef<LMTexture2D> pot = LMTexture2D::textureWithData(pixels, kLMPixelFormatRGBA8888, 2, 2, SizeMake(2, 2));
    ASSERT_TRUE(pot);
    pot->setTexParameters(&repeat);
    pot->generateMipmap();
    GLint wrap = 0;
    // Reads the bound texture, which is expected to be the power-of-two texture just configured.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Texture2DGL, ReleasingTheTextureDeletesItsName)
{
    uint8_t pixel[4] = {};
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithData(pixel, kLMPixelFormatRGBA8888, 1, 1, SizeMake(1, 1));
    GLuint name = texture->name();
    EXPECT_TRUE(glIsTexture(name));
    // Dropping the last reference destroys the texture, and its GL name must then be gone.
    texture = nullptr;
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(Texture2DGL, PVRTCWithoutSupportAnswersNull)
{
    // This driver has no PVRTC: the data is never handed to GL.
    std::vector<uint8_t> data(32);
    // The 32 bytes match the minimum PVRTC size checked in PVRTCImageSizeHasAMinimumOf32Bytes.
    EXPECT_FALSE(LMTexture2D::textureWithPVRTCData(data.data(), 0, 2, true, 8, kLMPixelFormatPVRTC2, data.size()));
}

} // namespace
