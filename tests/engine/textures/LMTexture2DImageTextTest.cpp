/*
 * Checks how LMTexture2D turns images and rendered strings into textures: the power-of-two storage
 * size, the content size and texture coordinates, the pixel format and premultiplied flag taken
 * from the image or from the global default alpha format, and which pixels come out when the
 * texture is drawn. Each test builds a texture, draws the whole stored texture 1:1 into the
 * fixture's framebuffer with nearest filtering, and reads single texels back through pixelAt. One
 * test changes the default alpha pixel format, which is process-wide state, so TearDown restores
 * RGBA8888 before the base fixture's own teardown.
 */
#include "textures/LMTexture2D.h"

#include "image/Image.h"
#include "text/Font.h"
#include "text/StringDrawing.h"
#include "TextureDrawFixture.h"
#include "TestSupport.h"

#include <vector>

namespace {

class ImageAndTextTextures : public TextureDrawFixture {
protected:
    void TearDown() override
    {
        LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatRGBA8888);
        TextureDrawFixture::TearDown();
    }

    // Draws the whole power-of-two texture (not just its content) 1:1 with its top row at the
    // framebuffer's row y = height - 1, shifted left by `left` pixels.
    void drawWholeTexture(LMTexture2D& texture, int left)
    {
        // Nearest filtering maps each texel to exactly one framebuffer pixel, so texels can be
        // compared exactly. Setting maxS and maxT to 1 makes drawInRect sample the padding beyond
        // the content as well.
        texture.setAliasTexParameters();
        texture.setMaxS(1);
        texture.setMaxT(1);
        glClear(GL_COLOR_BUFFER_BIT);
        auto width = static_cast<double>(texture.pixelsWide()), height = static_cast<double>(texture.pixelsHigh());
        texture.drawInRect(RectMake(-left, kHeight - height, width, height));
    }

    // The pixel at texture column x, row y (row 0 = top) after drawWholeTexture(texture, left).
    RGBA texel(int x, int y, int left) const { return pixelAt(x - left, kHeight - 1 - y); }

    // Wraps tightly packed pixels with 8 bits per channel and 4 bytes per pixel, so the row stride
    // is width * 4, e.g. 1280 bytes for a 320-pixel row.
    static LMRef<Image> rgbaImage(int width, int height, ImageAlphaInfo alphaInfo, std::vector<uint8_t> pixels)
    {
        return Image::imageWithPixels(width, height, 8, 32, width * 4, ColorModel::RGB, alphaInfo, std::move(pixels));
    }
};

TEST_F(ImageAndTextTextures, ImageSitsInTheTopRowsOfAPowerOfTwoTexture)
{
    // A 320 x 480 image whose bytes are all 200. With NoneSkipLast the fourth byte is ignored, so
    // the texture reads back opaque (alpha 255) and is not premultiplied.
    LMRef<Image> photo = rgbaImage(320, 480, kImageAlphaNoneSkipLast, std::vector<uint8_t>(320 * 480 * 4, 200));
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithImage(photo.get());
    ASSERT_TRUE(texture);
    // Each side is rounded up to the next power of two: 320 and 480 both become 512.
    EXPECT_EQ(texture->pixelsWide(), 512u);
    EXPECT_EQ(texture->pixelsHigh(), 512u);
    EXPECT_EQ(texture->contentSizeInPixels(), SizeMake(320, 480));
    // maxS and maxT are the content's share of the stored texture: 320 / 512 = 0.625 and 480 / 512
    // = 0.9375.
    EXPECT_FLOAT_EQ(texture->maxS(), 0.625f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.9375f);
    EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatRGBA8888);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    // Texture rows 0..479 hold the picture, the rest is transparent black.
    texture->setAliasTexParameters();
    texture->setMaxS(1);
    texture->setMaxT(1);
    // Texture row 0 is drawn at framebuffer y 511, so texture row r lands at y = 511 - r. Row 479,
    // the picture's last, lands at y 32, and the first padding row, 480, at y 31.
    texture->drawInRect(RectMake(0, 0, 512, 512));
    EXPECT_EQ(pixelAt(0, 512 - 480), (RGBA{200, 200, 200, 255}));
    EXPECT_EQ(pixelAt(0, 512 - 481), (RGBA{0, 0, 0, 0}));
    // And columns 320.. to the right of it.
    glClear(GL_COLOR_BUFFER_BIT);
    // Shifted left by 300, texture column c lands at x = c - 300. Column 319 lands at x 19 and
    // padding column 320 at x 20; y 40 is texture row 471, inside the picture.
    texture->drawInRect(RectMake(-300, 0, 512, 512));
    EXPECT_EQ(pixelAt(19, 40), (RGBA{200, 200, 200, 255}));
    EXPECT_EQ(pixelAt(20, 40), (RGBA{0, 0, 0, 0}));
}

TEST_F(ImageAndTextTextures, PixelFormatAndPremultipliedFlagFollowTheImage)
{
    // Top row red and transparent, bottom row green and blue (premultiplied RGBA).
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255};
    LMRef<Image> withAlpha = rgbaImage(2, 2, kImageAlphaPremultipliedLast, pixels);
    // A 2 x 2 alpha-only mask with 8 bits per pixel and 2 bytes per row, so the byte 128 is the
    // bottom-right texel.
    LMRef<Image> mask = Image::imageWithPixels(2, 2, 8, 8, 2, ColorModel::None, kImageAlphaOnly, {255, 0, 0, 128});

    LMRef<LMTexture2D> colour = LMTexture2D::textureWithImage(withAlpha.get());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->pixelFormat(), kLMPixelFormatRGBA8888);
    EXPECT_TRUE(colour->hasPremultipliedAlpha());
    drawWholeTexture(*colour, 0);
    EXPECT_EQ(texel(0, 0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(texel(1, 0, 0), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(texel(0, 1, 0), (RGBA{0, 255, 0, 255}));

    LMRef<LMTexture2D> alphaOnly = LMTexture2D::textureWithImage(mask.get());
    ASSERT_TRUE(alphaOnly);
    // An alpha-only image becomes an A8 texture, whose draws carry the mask in the alpha channel.
    EXPECT_EQ(alphaOnly->pixelFormat(), kLMPixelFormatA8);
    EXPECT_FALSE(alphaOnly->hasPremultipliedAlpha());
    drawWholeTexture(*alphaOnly, 0);
    EXPECT_EQ(texel(0, 0, 0).a, 255);
    EXPECT_EQ(texel(1, 1, 0).a, 128);
}

TEST_F(ImageAndTextTextures, ThreeBytePictureBecomesAnOpaqueTexture)
{
    // 3 by 2, rows padded to 12 bytes: top row red, green, blue; bottom row grey, white, black.
    std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9,
                                   90, 90, 90, 255, 255, 255, 0, 0, 0, 9, 9, 9};
    // 24 bits per pixel with a 12-byte row stride: each row uses 9 bytes, and the trailing 9, 9, 9
    // bytes are row padding that must not appear in the texture.
    LMRef<Image> picture = Image::imageWithPixels(3, 2, 8, 24, 12, ColorModel::RGB, kImageAlphaNone, pixels);
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithImage(picture.get());
    ASSERT_TRUE(texture);
    // Three columns round up to four. The fourth column is texture padding and reads back as
    // transparent black, while the three picture columns gain alpha 255.
    EXPECT_EQ(texture->pixelsWide(), 4u);
    EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatRGBA8888);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    drawWholeTexture(*texture, 0);
    const RGBA expected[2][4] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}},
                                 {{90, 90, 90, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(texel(x, y, 0), expected[y][x]) << x << ", " << y;
}

TEST_F(ImageAndTextTextures, DefaultFormatDecidesTheSixteenBitConversion)
{
    // One premultiplied pixel whose green byte, 128, shows how much precision each 16-bit format
    // keeps once the value is expanded back to 8 bits in the framebuffer.
    LMRef<Image> orange = rgbaImage(1, 1, kImageAlphaPremultipliedLast, {255, 128, 0, 255});
    struct Case {
        lmPixelFormat format;
        bool premultiplied;
        RGBA expected;
    } cases[] = {
        {kLMPixelFormatRGBA4444, true, {255, 136, 0, 255}},
        {kLMPixelFormatRGB5A1, true, {255, 132, 0, 255}},
        {kLMPixelFormatRGB565, false, {255, 130, 0, 255}},
    };
    // RGBA4444 keeps green as 128 >> 4 = 8, which reads back as 8 × 17 = 136. RGB5A1 keeps 128 >>
    // 3 = 16, which reads back as 132. RGB565 keeps 128 >> 2 = 32, which reads back as 130. RGB565
    // has no alpha channel, and its texture is expected not to be premultiplied.
    for (const Case& c : cases) {
        // The default is global, so it stays in force for the textures made later in the loop and
        // beyond, until TearDown resets it.
        LMTexture2D::setDefaultAlphaPixelFormat(c.format);
        LMRef<LMTexture2D> texture = LMTexture2D::textureWithImage(orange.get());
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied) << "format " << c.format;
        drawWholeTexture(*texture, 0);
        EXPECT_EQ(texel(0, 0, 0), c.expected) << "format " << c.format;
    }
    // I8 is not accepted as the target format for an image with alpha, so the call asserts with
    // the format message.
    LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatI8);
    EXPECT_LM_ASSERT(LMTexture2D::textureWithImage(orange.get()), "Invalid pixel format");
}

TEST_F(ImageAndTextTextures, ImagesThatCannotBeTexturesAnswerNull)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A width one past GL_MAX_TEXTURE_SIZE cannot be stored at any power of two. The image itself
    // is valid, but the texture is refused with null rather than with an assertion.
    LMRef<Image> tooWide = rgbaImage(maxSize + 1, 1, kImageAlphaNoneSkipLast, std::vector<uint8_t>((maxSize + 1) * 4));
    ASSERT_TRUE(tooWide);
    EXPECT_FALSE(LMTexture2D::textureWithImage(tooWide.get()));
    // A null image also answers null.
    EXPECT_FALSE(LMTexture2D::textureWithImage(nullptr));
}

TEST_F(ImageAndTextTextures, TextIsDrawnOnlyInsideItsDimensions)
{
    LMRef<Font> font = Font::fontWithName("Helvetica", 16);
    ASSERT_TRUE(font);
    LMRef<LMTexture2D> texture =
        LMTexture2D::textureWithString("Hello world", SizeMake(100, 20), kTextAlignmentLeft, kLineBreakByWordWrapping,
                                       font.get());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatA8);
    // The 100 x 20 dimensions round up to 128 x 32, and the text is stored as alpha only.
    EXPECT_EQ(texture->pixelsWide(), 128u);
    EXPECT_EQ(texture->pixelsHigh(), 32u);
    EXPECT_EQ(texture->contentSizeInPixels(), SizeMake(100, 20));
    EXPECT_FALSE(texture->hasPremultipliedAlpha());

    // The framebuffer is 64 wide: look at the texture in two halves.
    int inkInside = 0, inkOutside = 0;
    // Left 0 shows texture columns 0..63 and left 64 shows columns 64..127. Each texel is counted
    // once, either as ink inside the 100 x 20 content or as ink outside it, and any ink outside
    // fails the test.
    for (int left : {0, 64}) {
        drawWholeTexture(*texture, left);
        for (int y = 0; y < 32; ++y) {
            for (int x = left; x < left + 64; ++x) {
                bool ink = texel(x, y, left).a != 0;
                (x < 100 && y < 20 ? inkInside : inkOutside) += ink;
            }
        }
    }
    // More than 50 inked texels shows that the string was actually rendered, not just that the
    // padding stayed empty.
    EXPECT_GT(inkInside, 50);
    EXPECT_EQ(inkOutside, 0);
}

TEST_F(ImageAndTextTextures, TextByFontName)
{
    LMRef<Font> font = Font::fontWithName("Marker Felt", 20);
    ASSERT_TRUE(font);
    // The form without dimensions measures the string itself. Its content size must equal what
    // stringSizeWithFont reports for the same font and size, and its stored width must be that
    // width, truncated and then rounded up to a power of two.
    LMRef<LMTexture2D> measured = LMTexture2D::textureWithString("Grafona", "Marker Felt", 20);
    ASSERT_TRUE(measured);
    Size size = stringSizeWithFont("Grafona", *font);
    EXPECT_EQ(measured->contentSizeInPixels(), size);
    EXPECT_EQ(measured->pixelsWide(), lmNextPowerOfTwo(static_cast<uint64_t>(size.width)));

    EXPECT_TRUE(LMTexture2D::textureWithString("a b", SizeMake(40, 40), kTextAlignmentRight, "Marker Felt", 12));
    // An unknown font name answers null in both the measured form and the form with dimensions.
    EXPECT_FALSE(LMTexture2D::textureWithString("a", "No Such Font Anywhere", 12));
    EXPECT_FALSE(LMTexture2D::textureWithString("a", SizeMake(10, 10), 0, 0, "No Such Font Anywhere", 12));
}

TEST_F(ImageAndTextTextures, BadTextDimensionsAndFonts)
{
    LMRef<Font> font = Font::fontWithName("Helvetica", 12);
    ASSERT_TRUE(font);
    // Negative, zero and oversized dimensions all answer null; 1e12 is far past any texture size
    // GL accepts.
    for (Size dimensions : {SizeMake(-10, 20), SizeMake(10, -1), SizeMake(0, 10), SizeMake(1e12, 10)})
        EXPECT_FALSE(LMTexture2D::textureWithString("a", dimensions, 0, 0, font.get()))
            << dimensions.width << " x " << dimensions.height;
    // A null font pointer is an assertion, unlike a font name that fails to load, which answers
    // null.
    EXPECT_LM_ASSERT(LMTexture2D::textureWithString("a", SizeMake(10, 10), 0, 0, static_cast<const Font*>(nullptr)),
                     "Invalid font");
}

} // namespace
