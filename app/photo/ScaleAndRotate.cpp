#include "photo/ScaleAndRotate.h"

#include "effects/ImageConversions.h"

#include <utility>
#include <vector>

namespace {

bool quarterTurned(ImageOrientation orientation)
{
    return orientation == kImageOrientationLeft || orientation == kImageOrientationRight
        || orientation == kImageOrientationLeftMirrored || orientation == kImageOrientationRightMirrored;
}

// Decoded photos are stored as 32-bit R, G, B with the alpha byte last, premultiplied or unused:
// their colour bytes already read as the premultiplied R, G, B the intake makes.
bool storedAsRGBX(const Image& image)
{
    return image.colorModel() == ColorModel::RGB && image.bitsPerPixel() == 32
        && (image.alphaInfo() == kImageAlphaPremultipliedLast || image.alphaInfo() == kImageAlphaNoneSkipLast);
}

// The stored grid as R, G, B, A without a copy, else converted. Only ever read: the image's
// pixels are shared and immutable.
cv::Mat readableGrid(const Image& image)
{
    if (!storedAsRGBX(image))
        return pixelGridRGBA(image);
    return cv::Mat(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image.bytes()),
                   image.bytesPerRow());
}

// An opaque grid's unused byte may hold anything; every channel is resampled alone, so the
// colour is right and only the alpha is set.
void makeOpaque(std::vector<uint8_t>& rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
}

} // namespace

Size scaledPhotoBounds(int width, int height)
{
    const double w = width, h = height;
    if (w <= kMaxPhotoSide && h <= kMaxPhotoSide)
        return {w, h};
    const double ratio = w / h;
    if (ratio > 1)
        return {kMaxPhotoSide, kMaxPhotoSide / ratio};
    return {ratio * kMaxPhotoSide, kMaxPhotoSide};
}

LMRef<Image> scaleAndRotateImage(const Image& image)
{
    Size bounds = scaledPhotoBounds(image.pixelWidth(), image.pixelHeight());
    if (quarterTurned(image.orientation()))
        std::swap(bounds.width, bounds.height);
    const cv::Size size = wholePixels(bounds);
    // Resampled straight into the new image's own buffer.
    std::vector<uint8_t> pixels(size_t(size.width) * size_t(size.height) * 4);
    cv::Mat out(size, CV_8UC4, pixels.data());
    resizeInto(turnedUpright(readableGrid(image), image.orientation()), out);
    if (image.alphaInfo() == kImageAlphaNoneSkipLast)
        makeOpaque(pixels);
    return Image::imageWithPixels(size.width, size.height, 8, 32, size_t(size.width) * 4, ColorModel::RGB,
                                  kImageAlphaPremultipliedLast, std::move(pixels));
}
