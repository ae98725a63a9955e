#include "ThumbnailLoader.h"

#include "foundation/RunLoop.h"
#include "image/BitmapContext.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Where pixel (x, y) of the upright square comes from in the stored one (the crop is centred,
// so turning the square equals cropping the turned picture).
std::pair<int, int> storedPixel(ImageOrientation orientation, int x, int y, int last)
{
    switch (orientation) {
    case kImageOrientationDown: return {last - x, last - y};
    case kImageOrientationLeft: return {last - y, x};
    case kImageOrientationRight: return {y, last - x};
    case kImageOrientationUpMirrored: return {last - x, y};
    case kImageOrientationDownMirrored: return {x, last - y};
    case kImageOrientationLeftMirrored: return {y, x};
    case kImageOrientationRightMirrored: return {last - y, last - x};
    default: return {x, y};
    }
}

LMRef<Image> uprightSquare(LMRef<Image> stored, ImageOrientation orientation)
{
    if (!stored || orientation == kImageOrientationUp)
        return stored;
    const Image& square = *stored;
    const int side = square.pixelWidth();
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto [sx, sy] = storedPixel(orientation, x, y, side - 1);
            std::memcpy(&pixels[(size_t(y) * size_t(side) + size_t(x)) * 4],
                        square.bytes() + size_t(sy) * square.bytesPerRow() + size_t(sx) * 4, 4);
        }
    }
    return Image::imageWithPixels(side, side, 8, 32, size_t(side) * 4, ColorModel::RGB, square.alphaInfo(),
                                  std::move(pixels));
}

} // namespace

LMRef<Image> makeThumbnail(const std::string& path, int pixels, std::string* error)
{
    if (pixels < 1)
        return nullptr;
    LMRef<Image> image = Image::imageWithContentsOfFile(path, DecodeTarget{0, pixels}, error);
    if (!image)
        return nullptr;
    LMRef<BitmapContext> context = BitmapContext::create(nullptr, pixels, pixels, 8, 0, ColorModel::RGB,
                                                         kImageAlphaPremultipliedLast);
    if (!context)
        return nullptr;
    const double width = image->pixelWidth(), height = image->pixelHeight();
    const double scale = std::max(pixels / width, pixels / height);
    const Size shown{width * scale, height * scale};
    context->drawImage({{(pixels - shown.width) / 2, (pixels - shown.height) / 2}, shown}, *image);
    return uprightSquare(context->makeImage(), image->orientation());
}

ThumbnailLoader::ThumbnailLoader(std::vector<std::string> paths, int pixels, Delivery delivery)
    : paths_(std::move(paths)), pixels_(pixels), delivery_(std::move(delivery))
{
    worker_ = std::thread([this] { run(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    *alive_ = false;
    stop_.store(true, std::memory_order_relaxed);
    worker_.join();
}

void ThumbnailLoader::run()
{
    const LMRef<RunLoop> main = RunLoop::main();
    for (size_t i = 0; i < paths_.size() && !stop_.load(std::memory_order_relaxed); ++i) {
        std::string error;
        LMRef<Image> thumbnail = makeThumbnail(paths_[i], pixels_, &error);
        main->post([this, alive = alive_, i, thumbnail = std::move(thumbnail), error = std::move(error)] {
            if (*alive)
                delivery_(i, thumbnail.get(), error);
        });
    }
}
