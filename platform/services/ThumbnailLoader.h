#pragma once
// Makes small square pictures of image files on a worker thread, one file after the other, and
// hands each to the main thread as it is ready, so a grid of many photos opens at once and the
// main thread never decodes. Large files are decoded at reduced size, so a huge photo costs
// little more time and memory than a small one. A file that cannot be decoded comes back as
// null with the reason.

#include "image/Image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The picture of the file at `path`, turned upright by its orientation and scaled to fill a
// `pixels` x `pixels` square (the middle kept); null, with the reason in `error` when given, for
// a file that cannot be decoded. Pure: safe on any thread.
LMRef<Image> makeThumbnail(const std::string& path, int pixels, std::string* error = nullptr);

class ThumbnailLoader {
public:
    // Runs on the main run loop, once per path, in the paths' order; `error` is empty unless
    // `thumbnail` is null.
    using Delivery = std::function<void(size_t index, Image* thumbnail, const std::string& error)>;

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
