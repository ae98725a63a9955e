/*
 * Converts between platform images and OpenCV matrices. pixelGridRGBA copies the stored pixels row
 * by row, the helpers turn, flip and resample that grid, and imageOfPacked copies a matrix back
 * into a tightly packed platform image with the alpha kind the caller names. The Create readers
 * draw at point size, the UIImageFrom writers check the matrix type before copying, and
 * imageWithImage chains grid, upright turn, resize and repack.
 */
#include "effects/ImageConversions.h"

#include "Log.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Packs an 8-bit image's rows tightly (a sub-image's stride includes bytes that are not its own).
std::vector<uint8_t> packedBytes(const cv::Mat& image)
{
    // Row padding is dropped: a 3 by 2 CV_8UC3 sub-image gives 9 bytes per row and 18 in all,
    // whatever its step.
    const size_t rowBytes = size_t(image.cols) * image.elemSize();
    std::vector<uint8_t> bytes(rowBytes * size_t(image.rows));
    for (int y = 0; y < image.rows; ++y)
        std::copy_n(image.ptr<uint8_t>(y), rowBytes, bytes.data() + size_t(y) * rowBytes);
    return bytes;
}

LMRef<Image> imageOfPacked(const cv::Mat& image, ImageAlphaInfo alphaInfo)
{
    const size_t rowBytes = size_t(image.cols) * image.elemSize();
    // Bits per pixel follow the element size, 24 for three channels and 32 for four, and the row
    // length given matches the packed bytes.
    return Image::imageWithPixels(image.cols, image.rows, 8, int(image.elemSize() * 8), rowBytes, ColorModel::RGB,
                                  alphaInfo, packedBytes(image));
}

// The picture drawn as premultiplied R, G, B, A, then dropped to three channels by `code`.
cv::Mat threeChannels(const Image& image, int code)
{
    const cv::Mat rgba = CreateIplImageFromUIImageRGBA(image);
    cv::Mat three;
    if (!rgba.empty())
        cv::cvtColor(rgba, three, code);
    return three;
}

} // namespace

cv::Mat pixelGridRGBA(const Image& image)
{
    // Rows come from copyRowRGBA, so the matrix's stride never has to equal the image's.
    cv::Mat grid(image.pixelHeight(), image.pixelWidth(), CV_8UC4);
    for (int y = 0; y < grid.rows; ++y)
        image.copyRowRGBA(y, grid.ptr<uint8_t>(y));
    return grid;
}

cv::Mat uprightRGBA(const Image& image)
{
    return turnedUpright(pixelGridRGBA(image), image.orientation());
}

cv::Mat turnedUpright(const cv::Mat& grid, ImageOrientation orientation)
{
    cv::Mat upright;
    switch (orientation) {
    case kImageOrientationUp: return grid;
    case kImageOrientationDown: cv::rotate(grid, upright, cv::ROTATE_180); return upright;
    case kImageOrientationLeft: cv::rotate(grid, upright, cv::ROTATE_90_COUNTERCLOCKWISE); return upright;
    case kImageOrientationRight: cv::rotate(grid, upright, cv::ROTATE_90_CLOCKWISE); return upright;
    case kImageOrientationUpMirrored: cv::flip(grid, upright, 1); return upright;
    case kImageOrientationDownMirrored: cv::flip(grid, upright, 0); return upright;
    case kImageOrientationLeftMirrored: cv::transpose(grid, upright); return upright;
    case kImageOrientationRightMirrored: // the transverse: transpose, then turn half round
        cv::transpose(grid, upright);
        cv::flip(upright, upright, -1);
        return upright;
    }
    return grid; // images hold none but the eight orientations
}

cv::Size wholePixels(Size size)
{
    // Rounds half away from zero, then clamps: 0.4 by 10.6 becomes 1 by 11.
    return {std::max(1, int(std::lround(size.width))), std::max(1, int(std::lround(size.height)))};
}

cv::Mat resizedTo(const cv::Mat& image, cv::Size size)
{
    // A matching size returns the input header itself, sharing its pixels, so writing into the
    // result also writes into the input.
    if (image.size() == size)
        return image;
    cv::Mat out(size, image.type());
    resizeInto(image, out);
    return out;
}

void resizeInto(const cv::Mat& image, cv::Mat& out)
{
    if (image.size() == out.size()) {
        image.copyTo(out);
        return;
    }
    // Area averaging only when neither side grows; 100x100 to 50x200 counts as growing and is
    // resampled bilinearly.
    const bool shrinking = out.cols <= image.cols && out.rows <= image.rows;
    cv::resize(image, out, out.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
}

LMRef<Image> imageFromPremultipliedRGBA(const cv::Mat& image)
{
    // Anything other than four 8-bit channels gives null rather than a misread picture.
    if (image.empty() || image.type() != CV_8UC4)
        return nullptr;
    return imageOfPacked(image, kImageAlphaPremultipliedLast);
}

cv::Mat CreateIplImageFromUIImageRGBA(const Image& image)
{
    const Size size = image.size();
    // Point sizes are truncated: 100.7 points wide becomes 100 columns; below 1 on either side
    // gives an empty matrix.
    const cv::Size target(int(size.width), int(size.height));
    if (target.width < 1 || target.height < 1)
        return {};
    // Drawn into a bitmap of its size in points: the pixel grid, resampled when the scale is not 1.
    return resizedTo(pixelGridRGBA(image), target);
}

cv::Mat CreateIplImageFromUIImage(const Image& image) { return threeChannels(image, cv::COLOR_RGBA2BGR); }

cv::Mat CreateIplImageFromUIImageRGB(const Image& image) { return threeChannels(image, cv::COLOR_RGBA2RGB); }

LMRef<Image> UIImageFromIplImage(const cv::Mat& image)
{
    if (image.empty() || image.type() != CV_8UC3) {
        lmLog("Grafona: no opaque picture of an image of type %d and size %dx%d", image.type(), image.cols, image.rows);
        return nullptr;
    }
    return imageOfPacked(image, kImageAlphaNone);
}

LMRef<Image> UIImageFromIplImageWithAlpha(const cv::Mat& image)
{
    if (image.empty() || image.type() != CV_8UC4) {
        lmLog("Grafona: no picture with alpha of an image of type %d and size %dx%d", image.type(), image.cols,
              image.rows);
        return nullptr;
    }
    return imageOfPacked(image, kImageAlphaLast);
}

LMRef<Image> imageWithImage(const Image& image, Size size)
{
    // Every stage keeps premultiplied RGBA, so the result is marked premultiplied, unlike
    // UIImageFromIplImageWithAlpha.
    return imageFromPremultipliedRGBA(resizedTo(uprightRGBA(image), wholePixels(size)));
}
