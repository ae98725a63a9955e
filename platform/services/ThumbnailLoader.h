#pragma once
// Makes small square pictures of image files on a worker thread, one file after the other, and
// hands each to the main thread as it is ready, so a grid of many photos opens at once and the
// main thread never decodes. A file that cannot be decoded comes back as null.

#include "image/Image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The picture of the file at `path`, scaled to fill a `pixels` x `pixels` square (the middle
// kept); null for a file that cannot be decoded. Pure: safe on any thread.
LMRef<Image> makeThumbnail(const std::string& path, int pixels);

class ThumbnailLoader {
public:
    // Runs on the main run loop, once per path, in the paths' order.
    using Delivery = std::function<void(size_t index, Image* thumbnail)>;

    // Starts at once. Made and destroyed on the main thread.
    ThumbnailLoader(std::vector<std::string> paths, int pixels, Delivery delivery);
    // Stops the worker; thumbnails not yet delivered are dropped.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

private:
    void run();

    const std::vector<std::string> paths_;
    const int pixels_;
    Delivery delivery_;
    // Cleared (on the main thread) before the loader goes: posted deliveries check it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::atomic<bool> stop_{false};
    std::thread worker_;
};
