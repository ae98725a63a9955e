#include "photo/ScaleAndRotate.h"

#include "effects/ImageConversions.h"

#include <utility>

namespace {

bool quarterTurned(ImageOrientation orientation)
{
    return orientation == kImageOrientationLeft || orientation == kImageOrientationRight
        || orientation == kImageOrientationLeftMirrored || orientation == kImageOrientationRightMirrored;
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
    return imageFromPremultipliedRGBA(resizedTo(uprightRGBA(image), wholePixels(bounds)));
}
