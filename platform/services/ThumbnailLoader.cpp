#include "ThumbnailLoader.h"

#include "LMMutex.h"
#include "foundation/RunLoop.h"
#include "image/BitmapContext.h"
#include "image/ImageFileHeader.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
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

namespace {

// Enough workers that a few costly decodes leave room for the rest, few enough that their
// decodes (one each) stay a small share of memory and of the machine.
int workerCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
}

// 0 for a cheap decode (or a file whose header cannot be read: its decode fails at once), then
// 1 past the costly mark and one more for each doubling of the bytes beyond it.
int estimateCostClass(const std::string& path)
{
    const std::optional<ImageFileHeader> header = readImageFileHeader(path);
    if (!header)
        return 0;
    const uint64_t bytes = header->decodeBytes();
    int doublings = 0;
    for (uint64_t mark = ThumbnailLoader::kCostlyDecodeBytes; bytes > mark && mark <= UINT64_MAX / 2; mark *= 2)
        ++doublings;
    return doublings;
}

} // namespace

const int ThumbnailLoader::kWorkers = workerCount();
const int ThumbnailLoader::kCostlyWorkers = ThumbnailLoader::kWorkers - 1;

// What the loader and its workers share. The workers hold it too, so that they can finish the
// file in hand after the loader has gone without the loader waiting for them.
struct ThumbnailLoader::Work {
    Work(PathOf paths, int side, Maker make) : pathOf(std::move(paths)), pixels(side), maker(std::move(make)) {}

    struct Taken {
        size_t index;
        uint32_t request;
        bool costly;
    };
    // The next picture to make, once there is one; none once stopped.
    std::optional<Taken> next();
    // A worker is done with what `next` gave it.
    void finished(const Taken& taken);
    // A worker's life: makes what `next` gives and posts it to the loader on the main loop.
    void runWorker(const LMRef<RunLoop>& main, ThumbnailLoader* loader, const std::shared_ptr<bool>& alive);

    struct Job {
        size_t index;
        uint32_t request;
        int costClass = kNotEstimated;
        bool estimating = false;
    };
    static constexpr int kNotEstimated = -1;

    const PathOf pathOf;
    const int pixels;
    const Maker maker;
    LMMutex mutex;
    std::condition_variable changed;
    std::vector<Job> queue LM_GUARDED_BY(mutex);  // in the order asked
    int costlyRunning LM_GUARDED_BY(mutex) = 0;
    bool stop LM_GUARDED_BY(mutex) = false;

private:
    // The first picture whose header is to be read, marked as being read; none when all are.
    std::optional<size_t> beginEstimate() LM_REQUIRES(mutex);
    void finishEstimate(size_t index, int costClass) LM_REQUIRES(mutex);
    // The cheapest picture, the first asked among equals; a costly one only while a worker stays free.
    std::optional<Taken> takeBest() LM_REQUIRES(mutex);
};

std::optional<size_t> ThumbnailLoader::Work::beginEstimate()
{
    const auto waiting = std::find_if(queue.begin(), queue.end(), [](const Job& job) {
        return job.costClass == kNotEstimated && !job.estimating;
    });
    if (waiting == queue.end())
        return std::nullopt;
    waiting->estimating = true;
    return waiting->index;
}

void ThumbnailLoader::Work::finishEstimate(size_t index, int costClass)
{
    // Taken back meanwhile, perhaps asked for again: the estimate holds for the same file.
    for (Job& job : queue) {
        if (job.index == index) {
            job.costClass = costClass;
            job.estimating = false;
        }
    }
    changed.notify_all();  // a worker may be waiting for a picture to take
}

std::optional<ThumbnailLoader::Work::Taken> ThumbnailLoader::Work::takeBest()
{
    auto best = queue.end();
    for (auto job = queue.begin(); job != queue.end(); ++job) {
        const bool allowed = job->costClass == 0 || (job->costClass > 0 && costlyRunning < kCostlyWorkers);
        if (allowed && (best == queue.end() || job->costClass < best->costClass))
            best = job;
    }
    if (best == queue.end())
        return std::nullopt;
    const Taken taken{best->index, best->request, best->costClass > 0};
    queue.erase(best);
    costlyRunning += taken.costly ? 1 : 0;
    return taken;
}

std::optional<ThumbnailLoader::Work::Taken> ThumbnailLoader::Work::next()
{
    LMUniqueLock lock(mutex);
    for (;;) {
        if (stop)
            return std::nullopt;
        if (const std::optional<size_t> index = beginEstimate()) {
            lock.unlock();  // reading a header is a file's work, as decoding is
            const int estimate = estimateCostClass(pathOf(*index));
            lock.lock();
            finishEstimate(*index, estimate);
            continue;
        }
        if (std::optional<Taken> taken = takeBest())
            return taken;
        lock.wait(changed);
    }
}

void ThumbnailLoader::Work::finished(const Taken& taken)
{
    if (!taken.costly)
        return;
    {
        LMLockGuard lock(mutex);
        --costlyRunning;
    }
    changed.notify_all();
}

// The posted deliveries touch the loader only on the main thread, and only while it lives.
void ThumbnailLoader::Work::runWorker(const LMRef<RunLoop>& main, ThumbnailLoader* loader,
                                      const std::shared_ptr<bool>& alive)
{
    while (const std::optional<Taken> taken = next()) {
        std::string error;
        LMRef<Image> thumbnail = maker(pathOf(taken->index), pixels, &error);
        finished(*taken);
        main->post([loader, alive, taken = *taken, thumbnail = std::move(thumbnail), error = std::move(error)] {
            if (*alive)
                loader->deliver(taken.index, taken.request, thumbnail.get(), error);
        });
    }
}

ThumbnailLoader::ThumbnailLoader(size_t count, PathOf pathOf, int pixels, Delivery delivery, Maker maker)
    : work_(std::make_shared<Work>(std::move(pathOf), pixels, std::move(maker))), delivery_(std::move(delivery)),
      wanted_(count, kNotWanted)
{
    for (int i = 0; i < kWorkers; ++i) {
        std::thread([work = work_, main = RunLoop::main(), loader = this, alive = alive_] {
            work->runWorker(main, loader, alive);
        }).detach();
    }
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
    if (wants(index))
        return;
    if (++lastRequest_ == kNotWanted)
        ++lastRequest_;
    wanted_[index] = lastRequest_;
    {
        LMLockGuard lock(work_->mutex);
        work_->queue.push_back({index, lastRequest_});
    }
    work_->changed.notify_all();
}

void ThumbnailLoader::forget(size_t index)
{
    if (!wants(index))
        return;
    wanted_[index] = kNotWanted;
    LMLockGuard lock(work_->mutex);
    std::vector<Work::Job>& queue = work_->queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(), [index](const Work::Job& job) { return job.index == index; }),
                queue.end());
}

void ThumbnailLoader::deliver(size_t index, uint32_t request, Image* thumbnail, const std::string& error)
{
    if (wanted_[index] == request)
        delivery_(index, thumbnail, error);
}
