#include "ThumbnailLoader.h"

#include "LMMutex.h"
#include "foundation/RunLoop.h"
#include "image/BitmapContext.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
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

// What the loader and its worker share. The worker holds it too, so that it can finish the file
// in hand after the loader has gone without the loader waiting for it.
struct ThumbnailLoader::Work {
    Work(std::vector<std::string> files, int side) : paths(std::move(files)), pixels(side) {}

    // The next index asked for; none once stopped.
    std::optional<size_t> next();

    const std::vector<std::string> paths;
    const int pixels;
    LMMutex mutex;
    std::condition_variable changed;
    std::deque<size_t> queue LM_GUARDED_BY(mutex);
    bool stop LM_GUARDED_BY(mutex) = false;
};

std::optional<size_t> ThumbnailLoader::Work::next()
{
    LMUniqueLock lock(mutex);
    while (!stop && queue.empty())
        lock.wait(changed);
    if (stop)
        return std::nullopt;
    const size_t index = queue.front();
    queue.pop_front();
    return index;
}

ThumbnailLoader::ThumbnailLoader(std::vector<std::string> paths, int pixels, Delivery delivery)
    : work_(std::make_shared<Work>(std::move(paths), pixels)), delivery_(std::move(delivery)),
      wanted_(work_->paths.size(), false)
{
    // The posted deliveries touch the loader only on the main thread, and only while it lives.
    std::thread([work = work_, main = RunLoop::main(), loader = this, alive = alive_] {
        while (const std::optional<size_t> index = work->next()) {
            std::string error;
            LMRef<Image> thumbnail = makeThumbnail(work->paths[*index], work->pixels, &error);
            main->post([loader, alive, index = *index, thumbnail = std::move(thumbnail), error = std::move(error)] {
                if (*alive)
                    loader->deliver(index, thumbnail.get(), error);
            });
        }
    }).detach();
}

ThumbnailLoader::~ThumbnailLoader()
{
    *alive_ = false;
    {
        LMLockGuard lock(work_->mutex);
        work_->stop = true;
    }
    work_->changed.notify_all();
}

void ThumbnailLoader::want(size_t index)
{
    if (wanted_[index])
        return;
    wanted_[index] = true;
    {
        LMLockGuard lock(work_->mutex);
        work_->queue.push_back(index);
    }
    work_->changed.notify_all();
}

void ThumbnailLoader::forget(size_t index)
{
    if (!wanted_[index])
        return;
    wanted_[index] = false;
    LMLockGuard lock(work_->mutex);
    std::deque<size_t>& queue = work_->queue;
    queue.erase(std::remove(queue.begin(), queue.end(), index), queue.end());
}

void ThumbnailLoader::deliver(size_t index, Image* thumbnail, const std::string& error)
{
    if (wanted_[index])
        delivery_(index, thumbnail, error);
}
