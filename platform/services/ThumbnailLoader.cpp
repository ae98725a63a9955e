#include "ThumbnailLoader.h"

#include "foundation/RunLoop.h"
#include "image/BitmapContext.h"

#include <algorithm>

LMRef<Image> makeThumbnail(const std::string& path, int pixels)
{
    LMRef<Image> image = Image::imageWithContentsOfFile(path);
    if (!image || pixels < 1)
        return nullptr;
    LMRef<BitmapContext> context = BitmapContext::create(nullptr, pixels, pixels, 8, 0, ColorModel::RGB,
                                                         kImageAlphaPremultipliedLast);
    if (!context)
        return nullptr;
    const double width = image->pixelWidth(), height = image->pixelHeight();
    const double scale = std::max(pixels / width, pixels / height);
    const Size shown{width * scale, height * scale};
    context->drawImage({{(pixels - shown.width) / 2, (pixels - shown.height) / 2}, shown}, *image);
    return context->makeImage();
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
        LMRef<Image> thumbnail = makeThumbnail(paths_[i], pixels_);
        main->post([this, alive = alive_, i, thumbnail = std::move(thumbnail)] {
            if (*alive)
                delivery_(i, thumbnail.get());
        });
    }
}
