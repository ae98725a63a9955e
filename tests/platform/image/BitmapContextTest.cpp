/*
 * Tests BitmapContext. It accepts exactly four pixel formats, fills with premultiplied source-over
 * blending, draws images upright and through its transform, scales images, ignores degenerate
 * geometry, and works with caller-owned buffers. Drawing coordinates have y pointing up, so memory
 * row 0 is the top row, and pixelOf reads raw bytes by memory row. Expected bytes are worked out
 * by hand from premultiplied blending.
 */
#include "TestSupport.h"
#include "image/BitmapContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;

// Passing null data and a bytesPerRow of 0 lets the context allocate its own buffer, with a row
// length derived from the width.
LMRef<BitmapContext> rgbaContext(int width, int height, ImageAlphaInfo alpha = kImageAlphaPremultipliedLast)
{
    return BitmapContext::create(nullptr, width, height, 8, 0, ColorModel::RGB, alpha);
}

// Rows are packed tightly at width × 4 bytes, and the pixels are moved into the image.
LMRef<Image> rgbaImage(int width, int height, Bytes pixels)
{
    return Image::imageWithPixels(width, height, 8, 32, size_t(width) * 4, ColorModel::RGB,
                                  kImageAlphaPremultipliedLast, std::move(pixels));
}

// Reads the raw bytes of one pixel (4 or 1 of them, from bitsPerPixel) at a memory row, counted
// from the top.
Bytes pixelOf(const BitmapContext& context, int column, int row)
{
    const int size = context.bitsPerPixel() / 8;
    const uint8_t* p = context.data() + size_t(row) * context.bytesPerRow() + size_t(column * size);
    return Bytes(p, p + size);
}

TEST(BitmapContext, SupportsTheFourTargetsOnly)
{
    struct Case {
        ColorModel model;
        ImageAlphaInfo alpha;
        int bitsPerPixel;
    };
    for (const Case& c : {Case{ColorModel::RGB, kImageAlphaPremultipliedLast, 32},
                          Case{ColorModel::RGB, kImageAlphaNoneSkipLast, 32}, Case{ColorModel::None, kImageAlphaOnly, 8},
                          Case{ColorModel::Grey, kImageAlphaNone, 8}}) {
        LMRef<BitmapContext> context = BitmapContext::create(nullptr, 5, 3, 8, 0, c.model, c.alpha);
        ASSERT_TRUE(context) << int(c.alpha);
        EXPECT_EQ(context->bitsPerPixel(), c.bitsPerPixel);
        // With bytesPerRow 0, rows are packed: 5 × 32 / 8 = 20 bytes, or 5 × 8 / 8 = 5 bytes.
        EXPECT_EQ(context->bytesPerRow(), size_t(5 * c.bitsPerPixel / 8));
        EXPECT_EQ(context->ctm(), AffineTransformIdentity);
    }
    // Collects the log output of the refused creations below.
    CaptureLog log;
    // Refused cases: RGB with no alpha byte, non-premultiplied alpha, 16 bits per component, zero
    // width, negative height, and 15 bytes per row where 4 × 4 = 16 are needed.
    EXPECT_FALSE(BitmapContext::create(nullptr, 4, 4, 8, 0, ColorModel::RGB, kImageAlphaNone));
    EXPECT_FALSE(BitmapContext::create(nullptr, 4, 4, 8, 0, ColorModel::RGB, kImageAlphaLast));
    EXPECT_FALSE(BitmapContext::create(nullptr, 4, 4, 16, 0, ColorModel::RGB, kImageAlphaPremultipliedLast));
    EXPECT_FALSE(BitmapContext::create(nullptr, 0, 4, 8, 0, ColorModel::Grey, kImageAlphaNone));
    EXPECT_FALSE(BitmapContext::create(nullptr, 4, -1, 8, 0, ColorModel::Grey, kImageAlphaNone));
    EXPECT_FALSE(BitmapContext::create(nullptr, 4, 4, 8, 15, ColorModel::RGB, kImageAlphaPremultipliedLast));
}

TEST(BitmapContext, FillsCompositePremultipliedSourceOver)
{
    LMRef<BitmapContext> context = rgbaContext(2, 2);
    context->setFillColor(1, 0, 0, 0.5);
    context->fillRect(RectMake(0, 0, 2, 2));
    // A red at alpha 0.5 is stored premultiplied: 255 × 0.5 rounds to 128, in both the red and
    // alpha bytes.
    EXPECT_EQ(pixelOf(*context, 0, 0), (Bytes{128, 0, 0, 128}));
    context->setFillColor(0, 0, 1, 0.5);
    context->fillRect(RectMake(0, 0, 1, 1));  // bottom-left pixel: the last row
    // Blue at 0.5 is blended over the stored pixel, which keeps half: red 128 → 64, blue 128,
    // alpha 128 + 128 × 0.5 = 192.
    EXPECT_EQ(pixelOf(*context, 0, 1), (Bytes{64, 0, 128, 192}));
    EXPECT_EQ(pixelOf(*context, 1, 1), (Bytes{128, 0, 0, 128}));
    // The rectangle runs past the 2×2 context and is clipped to column 1 of both rows.
    context->clearRect(RectMake(1, 0, 5, 5));
    EXPECT_EQ(pixelOf(*context, 1, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(*context, 0, 0), (Bytes{128, 0, 0, 128}));
}

TEST(BitmapContext, TargetsWithoutAlphaOrColour)
{
    LMRef<Image> halfRed = rgbaImage(1, 1, {100, 0, 0, 100});

    LMRef<BitmapContext> skip = rgbaContext(1, 1, kImageAlphaNoneSkipLast);
    skip->drawImage(RectMake(0, 0, 1, 1), *halfRed);
    // A skip-last target forces the fourth byte to 255 and keeps the colour byte at its
    // premultiplied 100.
    EXPECT_EQ(pixelOf(*skip, 0, 0), (Bytes{100, 0, 0, 255}));
    skip->clearRect(RectMake(0, 0, 1, 1));
    // clearRect zeroes the skipped byte as well.
    EXPECT_EQ(pixelOf(*skip, 0, 0), (Bytes{0, 0, 0, 0}));

    LMRef<BitmapContext> mask = BitmapContext::create(nullptr, 1, 1, 8, 0, ColorModel::None, kImageAlphaOnly);
    mask->drawImage(RectMake(0, 0, 1, 1), *halfRed);
    // An alpha-only target keeps just the image's alpha.
    EXPECT_EQ(pixelOf(*mask, 0, 0), Bytes{100});

    LMRef<BitmapContext> grey = BitmapContext::create(nullptr, 1, 1, 8, 0, ColorModel::Grey, kImageAlphaNone);
    grey->setGrayFillColor(1, 1);
    grey->fillRect(RectMake(0, 0, 1, 1));
    grey->drawImage(RectMake(0, 0, 1, 1), *halfRed);  // 0.299 × 100 + 255 × (1 − 100 / 255)
    // Worked out: 29.9 + 155 = 184.9, which rounds to 185.
    EXPECT_EQ(pixelOf(*grey, 0, 0), Bytes{185});
}

TEST(BitmapContext, ImagesLandUprightAndTransformsMoveThem)
{
    // Top row red, bottom row blue.
    LMRef<Image> image = rgbaImage(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    const Bytes red{255, 0, 0, 255}, blue{0, 0, 255, 255}, empty{0, 0, 0, 0};

    LMRef<BitmapContext> upright = rgbaContext(1, 2);
    upright->drawImage(RectMake(0, 0, 1, 2), *image);
    // With the identity transform, the image's top row lands in memory row 0, so the picture
    // appears upright.
    EXPECT_EQ(pixelOf(*upright, 0, 0), red);
    EXPECT_EQ(pixelOf(*upright, 0, 1), blue);

    LMRef<BitmapContext> flipped = rgbaContext(1, 2);
    // Flipping y about the height 2 turns the picture upside down in memory.
    flipped->translateCTM(0, 2);
    flipped->scaleCTM(1, -1);
    flipped->drawImage(RectMake(0, 0, 1, 2), *image);
    EXPECT_EQ(pixelOf(*flipped, 0, 0), blue);
    EXPECT_EQ(pixelOf(*flipped, 0, 1), red);

    // A picture placed in the first rows of a larger buffer, as textures are filled.
    LMRef<BitmapContext> padded = rgbaContext(2, 4);
    // Shifting up by buffer height minus picture height (4 − 2) puts the two picture rows in
    // memory rows 0 and 1, the top of the buffer.
    padded->translateCTM(0, 4 - 2);
    padded->drawImage(RectMake(0, 0, 1, 2), *image);
    EXPECT_EQ(pixelOf(*padded, 0, 0), red);
    EXPECT_EQ(pixelOf(*padded, 0, 1), blue);
    EXPECT_EQ(pixelOf(*padded, 1, 0), empty);
    EXPECT_EQ(pixelOf(*padded, 0, 2), empty);
}

TEST(BitmapContext, WholePixelPlacementsBlendEachPixelOverWhatIsThere)
{
    // Opaque red, half-covering green (premultiplied), nothing.
    LMRef<Image> image = rgbaImage(3, 1, {255, 0, 0, 255, 0, 100, 0, 100, 0, 0, 0, 0});
    const Bytes blue{0, 0, 255, 255};
    LMRef<BitmapContext> context = rgbaContext(3, 2);
    context->setFillColor(0, 0, 1, 1);
    context->fillRect(RectMake(0, 0, 3, 2));

    // Drawing from x = −1 drops the red pixel and lays the half-green pixel over column 0 of the
    // bottom row (y 0, memory row 1).
    context->drawImage(RectMake(-1, 0, 3, 1), *image);  // the red pixel falls off the left edge
    EXPECT_EQ(pixelOf(*context, 0, 1), (Bytes{0, 100, 155, 255}));  // 255 × (1 − 100 / 255) blue left
    // Fully transparent source pixels leave the blue as it was.
    EXPECT_EQ(pixelOf(*context, 1, 1), blue);
    EXPECT_EQ(pixelOf(*context, 2, 1), blue);

    context->translateCTM(1, 0);
    // The translation of 1 plus x = 1 starts the image at column 2, and y = 1 is the top row
    // (memory row 0).
    context->drawImage(RectMake(1, 1, 3, 1), *image);  // from column 2: only the red pixel fits
    EXPECT_EQ(pixelOf(*context, 2, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(*context, 1, 0), blue);
    // The second draw covers only the top row, so the bottom row's earlier result stays.
    EXPECT_EQ(pixelOf(*context, 2, 1), blue);
}

TEST(BitmapContext, OrientationTransformTurnsASidewaysPictureUpright)
{
    // A 3 × 2 grid stored sideways (shown turned a quarter clockwise): A B C / D E F.
    Bytes pixels;
    // Each pixel's red byte carries its id, from 1 to 6, in row-major order.
    for (uint8_t id = 1; id <= 6; ++id)
        pixels.insert(pixels.end(), {id, 0, 0, 255});
    LMRef<Image> image = Image::imageWithImage(*rgbaImage(3, 2, pixels), 1, kImageOrientationRight);
    const double w = 3, h = 2;
    LMRef<BitmapContext> context = rgbaContext(2, 3);
    context->translateCTM(0, 3);  // the top-down image context the upright step draws in
    context->scaleCTM(1, -1);
    context->scaleCTM(-1, 1);
    context->translateCTM(-h, 0);
    context->concatCTM(AffineTransformRotate(AffineTransformMakeTranslation(h, 0), M_PI / 2));
    context->drawImage(RectMake(0, 0, w, h), *image);
    const uint8_t expected[3][2] = {{4, 1}, {5, 2}, {6, 3}};  // D A / E B / F C
    // The red byte read at each memory row, from the top, must give the id that the expected grid
    // places there.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(pixelOf(*context, column, row)[0], expected[row][column]) << column << "," << row;
}

TEST(BitmapContext, ScalingAveragesWhenShrinkingAndSpreadsWhenEnlarging)
{
    Bytes checker;
    for (int i = 0; i < 16; ++i) {
        // (row + column) % 2 gives a checkerboard, so every 2×2 block holds two 0s and two 255s.
        const uint8_t v = (i / 4 + i % 4) % 2 ? 255 : 0;
        checker.insert(checker.end(), {v, v, v, 255});
    }
    LMRef<BitmapContext> small = rgbaContext(2, 2);
    small->drawImage(RectMake(0, 0, 2, 2), *rgbaImage(4, 4, checker));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixelOf(*small, i % 2, i / 2), (Bytes{128, 128, 128, 255}));

    LMRef<BitmapContext> large = rgbaContext(3, 3);
    large->drawImage(RectMake(0, 0, 3, 3), *rgbaImage(1, 1, {10, 20, 30, 255}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pixelOf(*large, i % 3, i / 3), (Bytes{10, 20, 30, 255}));

    LMRef<BitmapContext> clipped = rgbaContext(2, 2);  // mostly outside: only the overlap is drawn
    // The rectangle covers x −3..1 and y 1..5, so it overlaps only column 0 of the top row.
    clipped->drawImage(RectMake(-3, 1, 4, 4), *rgbaImage(1, 1, {1, 2, 3, 255}));
    EXPECT_EQ(pixelOf(*clipped, 0, 0), (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(pixelOf(*clipped, 0, 1), (Bytes{0, 0, 0, 0}));
}

TEST(BitmapContext, DegenerateRectanglesAndTransformsDrawNothing)
{
    LMRef<Image> image = rgbaImage(2, 2, Bytes(16, 255));
    LMRef<BitmapContext> context = rgbaContext(4, 4);
    // A zero width, a NaN width, a NaN fill and a rectangle far smaller than a pixel must each
    // leave the buffer untouched.
    context->drawImage(RectMake(0, 0, 0, 4), *image);
    context->drawImage(RectMake(0, 0, NAN, 4), *image);
    context->fillRect(RectMake(0, 0, NAN, NAN));
    context->drawImage(RectMake(0, 0, 1e-300, 1e-300), *image);
    // A zero x scale makes the transform singular, so the two calls after it cover no pixels.
    context->scaleCTM(0, 1);
    context->drawImage(RectMake(0, 0, 4, 4), *image);
    context->fillRect(RectMake(0, 0, 4, 4));
    // The buffer holds 4 × 4 pixels × 4 bytes = 64 bytes, and all must still be zero.
    EXPECT_EQ(Bytes(context->data(), context->data() + 64), Bytes(64, 0));

    context->setCTM(AffineTransformIdentity);
    context->drawImage(RectMake(-1e300, -1e300, 2e300, 2e300), *image);  // covers everything
    // Even with enormous coordinates, the image's 255 bytes reach every byte of the buffer.
    EXPECT_EQ(Bytes(context->data(), context->data() + 64), Bytes(64, 255));
}

TEST(BitmapContext, CallerBuffersKeepTheirRowPaddingAndImagesCopyPixels)
{
    // Each 12-byte row holds 8 bytes of pixels followed by 4 padding bytes marked 0xAB.
    Bytes buffer(2 * 12, 0xAB);  // 2 rows of 2 pixels, 4 bytes of padding each
    LMRef<BitmapContext> context =
        BitmapContext::create(buffer.data(), 2, 2, 8, 12, ColorModel::RGB, kImageAlphaPremultipliedLast);
    ASSERT_TRUE(context);
    context->clearRect(RectMake(0, 0, 2, 2));
    context->setFillColor(0, 1, 0, 1);
    // In this 2-row context, (1, 1) is column 1 of the top row, which is bytes 4–7 of the first
    // memory row.
    context->fillRect(RectMake(1, 1, 1, 1));
    // The clear and the fill touch only pixel bytes, so the padding keeps its 0xAB.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 12), (Bytes{0, 0, 0, 0, 0, 255, 0, 255, 0xAB, 0xAB, 0xAB, 0xAB}));

    LMRef<Image> image = context->makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->alphaInfo(), kImageAlphaPremultipliedLast);
    // The image packs its rows at 2 × 4 = 8 bytes, without the caller's padding.
    EXPECT_EQ(image->bytesPerRow(), 8u);
    EXPECT_EQ(image->pixelAt(1, 0), (PixelRGBA{0, 255, 0, 255}));
    context->clearRect(RectMake(0, 0, 2, 2));
    // The image keeps the green after the context is cleared, so makeImage copied the pixels.
    EXPECT_EQ(image->pixelAt(1, 0), (PixelRGBA{0, 255, 0, 255}));
}

} // namespace
