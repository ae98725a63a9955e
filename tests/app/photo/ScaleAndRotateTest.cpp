// A picked photo comes out upright, whatever its orientation, and no longer than 640 pixels.

#include "photo/ScaleAndRotate.h"

#include "effects/ImageConversions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr PixelRGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{90, 90, 90, 255};

// A stored pixel grid with coloured corner blocks: top-left red, top-right green, bottom-left blue.
LMRef<Image> cornerPhoto(int width, int height, int block, ImageOrientation orientation)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool top = y < block, bottom = y >= height - block;
            const bool left = x < block, right = x >= width - block;
            const PixelRGBA p = top && left ? kRed : top && right ? kGreen : bottom && left ? kBlue : kGrey;
            uint8_t* out = &bytes[(size_t(y) * width + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    return Image::imageWithPixels(width, height, 8, 32, size_t(width) * 4, ColorModel::RGB,
                                  kImageAlphaNoneSkipLast, std::move(bytes), 1, orientation);
}

enum Corner { TL, TR, BL, BR };

PixelRGBA cornerOf(const Image& image, Corner corner)
{
    const int x = corner == TL || corner == BL ? 0 : image.pixelWidth() - 1;
    const int y = corner == TL || corner == TR ? 0 : image.pixelHeight() - 1;
    return image.pixelAt(x, y);
}

// Where the stored top-left, top-right and bottom-left corners show once upright, from the
// meaning of each orientation (which side of the picture the stored first row and first column
// belong to).
struct OrientationCase {
    ImageOrientation orientation;
    Corner storedTopLeft, storedTopRight, storedBottomLeft;
    bool quarterTurned;
};

const OrientationCase kOrientations[] = {
    {kImageOrientationUp, TL, TR, BL, false},
    {kImageOrientationUpMirrored, TR, TL, BR, false},
    {kImageOrientationDown, BR, BL, TR, false},
    {kImageOrientationDownMirrored, BL, BR, TL, false},
    {kImageOrientationLeftMirrored, TL, BL, TR, true},
    {kImageOrientationRight, TR, BR, TL, true},
    {kImageOrientationRightMirrored, BR, TR, BL, true},
    {kImageOrientationLeft, BL, TL, BR, true},
};

TEST(ScaleAndRotate, EveryOrientationComesOutUpright)
{
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(int(c.orientation));
        const LMRef<Image> photo = cornerPhoto(5, 3, 1, c.orientation);
        ASSERT_TRUE(photo);
        const LMRef<Image> upright = scaleAndRotateImage(*photo);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), kImageOrientationUp);
        EXPECT_EQ(upright->pixelWidth(), c.quarterTurned ? 3 : 5);
        EXPECT_EQ(upright->pixelHeight(), c.quarterTurned ? 5 : 3);
        EXPECT_EQ(cornerOf(*upright, c.storedTopLeft), kRed);
        EXPECT_EQ(cornerOf(*upright, c.storedTopRight), kGreen);
        EXPECT_EQ(cornerOf(*upright, c.storedBottomLeft), kBlue);
    }
}

TEST(ScaleAndRotate, LongSideIsAtMost640)
{
    struct Case { int width, height; ImageOrientation orientation; int outWidth, outHeight; };
    const Case cases[] = {
        {3264, 2448, kImageOrientationRight, 480, 640}, // a camera photo held upright
        {600, 400, kImageOrientationUp, 600, 400},      // small enough already
        {640, 641, kImageOrientationUp, 639, 640},      // 639.0016 rounds to 639
        {1000, 1000, kImageOrientationUp, 640, 640},
        {2000, 1, kImageOrientationUp, 640, 1},         // never thinner than a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const LMRef<Image> photo = cornerPhoto(c.width, c.height, std::min(c.width, c.height) / 4, c.orientation);
        ASSERT_TRUE(photo);
        const LMRef<Image> scaled = scaleAndRotateImage(*photo);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->pixelWidth(), c.outWidth);
        EXPECT_EQ(scaled->pixelHeight(), c.outHeight);
    }
    const Size bounds = scaledPhotoBounds(640, 641);
    EXPECT_NEAR(bounds.width, 639.0016, 1e-4);
    EXPECT_EQ(bounds.height, 640);
}

TEST(ScaleAndRotate, ScaledCameraPhotoKeepsItsCorners)
{
    const LMRef<Image> photo = cornerPhoto(3264, 2448, 400, kImageOrientationRight);
    ASSERT_TRUE(photo);
    const LMRef<Image> upright = scaleAndRotateImage(*photo);
    ASSERT_TRUE(upright);
    EXPECT_EQ(cornerOf(*upright, TR), kRed);
    EXPECT_EQ(cornerOf(*upright, BR), kGreen);
    EXPECT_EQ(cornerOf(*upright, TL), kBlue);
    EXPECT_EQ(cornerOf(*upright, BL), kGrey);
}

// Decoded photos are resampled from their own bytes; the result must be what the general
// conversion (every pixel read as premultiplied R, G, B, A, turned, then resampled) gives, for
// every layout, also when an opaque grid's unused byte holds noise.
TEST(ScaleAndRotate, EveryLayoutGivesTheConvertedPixels)
{
    struct Layout { ImageAlphaInfo alphaInfo; int bitsPerPixel; };
    const Layout layouts[] = {{kImageAlphaNoneSkipLast, 32}, {kImageAlphaPremultipliedLast, 32},
                              {kImageAlphaLast, 32}, {kImageAlphaNone, 24}};
    constexpr int kWidth = 901, kHeight = 650; // shrinks by a factor that is not whole
    std::mt19937 random(7);
    for (const Layout& layout : layouts) {
        const size_t rowBytes = size_t(kWidth) * size_t(layout.bitsPerPixel / 8) + 4; // rows with padding
        std::vector<uint8_t> bytes(rowBytes * kHeight);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        if (layout.alphaInfo == kImageAlphaPremultipliedLast)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* p = &bytes[size_t(y) * rowBytes + size_t(x) * 4];
                    for (int c = 0; c < 3; ++c)
                        p[c] = std::min(p[c], p[3]);
                }
        for (const OrientationCase& c : kOrientations) {
            SCOPED_TRACE(testing::Message() << "alpha " << layout.alphaInfo << ", orientation " << c.orientation);
            const LMRef<Image> photo = Image::imageWithPixels(kWidth, kHeight, 8, layout.bitsPerPixel, rowBytes,
                                                              ColorModel::RGB, layout.alphaInfo, bytes, 1,
                                                              c.orientation);
            ASSERT_TRUE(photo);
            const LMRef<Image> scaled = scaleAndRotateImage(*photo);
            ASSERT_TRUE(scaled);
            const cv::Size size(scaled->pixelWidth(), scaled->pixelHeight());
            EXPECT_EQ(std::max(size.width, size.height), 640);
            const cv::Mat expected = resizedTo(uprightRGBA(*photo), size);
            ASSERT_EQ(expected.size(), size);
            EXPECT_EQ(scaled->alphaInfo(), kImageAlphaPremultipliedLast);
            ASSERT_EQ(scaled->bytesPerRow(), size_t(size.width) * 4);
            const cv::Mat actual(size, CV_8UC4, const_cast<uint8_t*>(scaled->bytes()));
            EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0);
        }
    }
}

} // namespace
