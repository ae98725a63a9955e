// Platform images to OpenCV images and back: channel orders, premultiplied alpha, strides,
// sizes in points, and refusals.

#include "effects/ImageConversions.h"

#include "TestSupport.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// A premultiplied R, G, B, A image whose pixel (x, y) is colour(x, y).
template <class Colour>
LMRef<Image> makeImage(int width, int height, Colour colour, double scale = 1,
                       ImageOrientation orientation = kImageOrientationUp)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PixelRGBA p = colour(x, y);
            // Pixel (x, y) starts at byte (y * width + x) * 4; in a 3-wide image, (2, 1) starts at
            // byte 20, so rows are packed with no padding.
            uint8_t* out = &bytes[(size_t(y) * width + x) * 4];
            // Bytes go in R, G, B, A order to match kImageAlphaPremultipliedLast, so callers must
            // pass colours already premultiplied, with no channel above alpha.
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    return Image::imageWithPixels(width, height, 8, 32, size_t(width) * 4, ColorModel::RGB,
                                  kImageAlphaPremultipliedLast, std::move(bytes), scale, orientation);
}

// Alpha is always 255, so premultiplying changes nothing and every byte is compared as written;
// red repeats every 256 columns and green every 256 rows.
PixelRGBA distinct(int x, int y) { return {uint8_t(x * 7 % 256), uint8_t(y * 3 % 256), uint8_t((x + y) % 256), 255}; }

TEST(ImageConversions, ChannelOrdersAndPremultipliedAlpha)
{
    // Opaque, half-transparent (premultiplied), fully transparent.
    const PixelRGBA pixels[] = {{200, 100, 50, 255}, {100, 50, 25, 128}, {0, 0, 0, 0}};
    // Pixel 1 holds premultiplied values at alpha 128, and the checks below expect exactly those
    // bytes back, so no converter un-premultiplies.
    const LMRef<Image> image = makeImage(3, 1, [&](int x, int) { return pixels[x]; });
    ASSERT_TRUE(image);
    const cv::Mat rgba = CreateIplImageFromUIImageRGBA(*image);
    const cv::Mat rgb = CreateIplImageFromUIImageRGB(*image);
    const cv::Mat bgr = CreateIplImageFromUIImage(*image);
    ASSERT_EQ(rgba.type(), CV_8UC4);
    ASSERT_EQ(rgb.type(), CV_8UC3);
    ASSERT_EQ(bgr.type(), CV_8UC3);
    for (int x = 0; x < 3; ++x) {
        const PixelRGBA& p = pixels[x];
        EXPECT_EQ(rgba.at<cv::Vec4b>(0, x), cv::Vec4b(p.r, p.g, p.b, p.a)) << x;
        EXPECT_EQ(rgb.at<cv::Vec3b>(0, x), cv::Vec3b(p.r, p.g, p.b)) << x;
        // The unnamed-order converter answers B, G, R, the reverse of the image's bytes.
        EXPECT_EQ(bgr.at<cv::Vec3b>(0, x), cv::Vec3b(p.b, p.g, p.r)) << x;
    }
}

TEST(ImageConversions, RoundTripKeepsBytesAndOrder)
{
    // An odd width, so a padded row would differ from a packed one.
    const LMRef<Image> photo = makeImage(375, 667, distinct);
    ASSERT_TRUE(photo);
    const cv::Mat rgb = CreateIplImageFromUIImageRGB(*photo);
    ASSERT_EQ(rgb.size(), cv::Size(375, 667));

    const LMRef<Image> back = UIImageFromIplImage(rgb);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 375);
    EXPECT_EQ(back->pixelHeight(), 667);
    // 375 * 3 = 1125 bytes: three packed channels a row, with no alpha byte.
    EXPECT_EQ(back->bytesPerRow(), 375u * 3);
    EXPECT_FALSE(back->hasAlpha());

    // An infinity norm of 0 means no byte differs anywhere.
    EXPECT_EQ(cv::norm(CreateIplImageFromUIImageRGB(*back), rgb, cv::NORM_INF), 0);
    cv::Mat swapped;
    cv::cvtColor(rgb, swapped, cv::COLOR_RGB2BGR);
    EXPECT_EQ(cv::norm(CreateIplImageFromUIImage(*back), swapped, cv::NORM_INF), 0);
}

TEST(ImageConversions, SubImagesAreReadRowByRow)
{
    cv::Mat backing(6, 9, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    // The view starts at column 2 of a 9-wide buffer, so each of its rows ends 16 bytes short of
    // the next and a converter that read it as packed would pick up backing pixels.
    cv::Mat inner = backing(cv::Rect(2, 1, 5, 4));
    for (int y = 0; y < inner.rows; ++y)
        for (int x = 0; x < inner.cols; ++x)
            inner.at<cv::Vec4b>(y, x) = cv::Vec4b(uint8_t(10 * x), uint8_t(10 * y), 99, uint8_t(50 + x));

    const LMRef<Image> withAlpha = UIImageFromIplImageWithAlpha(inner);
    ASSERT_TRUE(withAlpha);
    EXPECT_TRUE(withAlpha->hasAlpha());
    EXPECT_EQ(withAlpha->alphaInfo(), kImageAlphaLast); // straight alpha
    EXPECT_EQ(withAlpha->pixelWidth(), 5);
    // pixelAt answers premultiplied colour: (40, 30, 99) at alpha 54.
    const PixelRGBA corner = withAlpha->pixelAt(4, 3);
    EXPECT_EQ(corner.a, 54);
    EXPECT_NEAR(corner.r, 40 * 54 / 255.0, 1);
    EXPECT_NEAR(corner.b, 99 * 54 / 255.0, 1);

    cv::Mat rgbBacking(6, 9, CV_8UC3, cv::Scalar(7, 7, 7));
    cv::Mat rgbInner = rgbBacking(cv::Rect(3, 2, 4, 3));
    rgbInner.setTo(cv::Scalar(11, 22, 33));
    const LMRef<Image> opaque = UIImageFromIplImage(rgbInner);
    ASSERT_TRUE(opaque);
    // A three-channel Mat is read as R, G, B, and alpha comes back as 255.
    EXPECT_EQ(opaque->pixelAt(0, 0), (PixelRGBA{11, 22, 33, 255}));
    EXPECT_EQ(opaque->pixelAt(3, 2), (PixelRGBA{11, 22, 33, 255}));
}

TEST(ImageConversions, SizeInPointsDecidesThePixels)
{
    // A scale-2 picture of 4 by 2 pixels is 2 by 1 points: each result pixel averages a 2 by 2 block.
    const LMRef<Image> image = makeImage(4, 2, [](int x, int) {
        return x < 2 ? PixelRGBA{100, 0, 0, 255} : PixelRGBA{0, 200, 40, 255};
    }, 2);
    ASSERT_TRUE(image);
    const cv::Mat rgb = CreateIplImageFromUIImageRGB(*image);
    // 4 by 2 pixels at scale 2 is 2 by 1 points, hence a 2 by 1 Mat.
    ASSERT_EQ(rgb.size(), cv::Size(2, 1));
    // Each 2 by 2 block is one colour, so its average is exact and the comparison needs no
    // tolerance.
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 0, 0));
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 200, 40));
}

TEST(ImageConversions, ScaledCopyIsUprightAtTheAskedSize)
{
    // Stored turned a quarter to the left: drawing it upright puts the stored top-left corner at
    // the bottom-left.
    const LMRef<Image> image = makeImage(8, 4, [](int x, int y) {
        return x < 4 && y < 2 ? PixelRGBA{255, 0, 0, 255} : PixelRGBA{0, 0, 255, 255};
    }, 1, kImageOrientationLeft);
    ASSERT_TRUE(image);
    // Upright the stored 8 by 4 image is 4 by 8; the asked 2.2 by 4.4 comes out as 2 by 4 pixels.
    const LMRef<Image> scaled = imageWithImage(*image, {2.2, 4.4});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->pixelWidth(), 2);
    EXPECT_EQ(scaled->pixelHeight(), 4);
    // The red 4 by 2 block at the stored top-left becomes the upright bottom-left quarter, which
    // holds pixel (0, 3).
    EXPECT_EQ(scaled->pixelAt(0, 3), (PixelRGBA{255, 0, 0, 255}));
    EXPECT_EQ(scaled->pixelAt(1, 0), (PixelRGBA{0, 0, 255, 255}));
}

TEST(ImageConversions, RefusesWhatItCannotShow)
{
    // The five refusals below must each log one line, as checked after them.
    CaptureLog log;
    EXPECT_FALSE(UIImageFromIplImage(cv::Mat()));
    EXPECT_FALSE(UIImageFromIplImage(cv::Mat(2, 2, CV_8UC1, cv::Scalar(0))));
    // The opaque converter refuses four channels, and the alpha converter refuses three.
    EXPECT_FALSE(UIImageFromIplImage(cv::Mat(2, 2, CV_8UC4, cv::Scalar(0))));
    EXPECT_FALSE(UIImageFromIplImageWithAlpha(cv::Mat(2, 2, CV_8UC3, cv::Scalar(0))));
    EXPECT_FALSE(UIImageFromIplImageWithAlpha(cv::Mat(2, 2, CV_16UC4, cv::Scalar(0))));
    EXPECT_EQ(log.lines().size(), 5u);

    // Less than one point across has no pixels.
    const LMRef<Image> tiny = makeImage(1, 1, distinct, 2);
    ASSERT_TRUE(tiny);
    EXPECT_TRUE(CreateIplImageFromUIImageRGB(*tiny).empty());
}

} // namespace
