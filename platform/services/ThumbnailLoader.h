#pragma once
// Makes small square pictures of image files on a worker thread, the ones asked for in the order
// asked, and hands each to the main thread as it is ready, so a grid of many photos opens at once
// and the main thread never decodes. Large files are decoded at reduced size, so a huge photo
// costs little more time and memory than a small one. A file that cannot be decoded comes back
// as null with the reason.

#include "image/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The picture of the file at `path`, turned upright by its orientation and scaled to fill a
// `pixels` x `pixels` square (the middle kept); null, with the reason in `error` when given, for
// a file that cannot be decoded. Pure: safe on any thread.
LMRef<Image> makeThumbnail(const std::string& path, int pixels, std::string* error = nullptr);

class ThumbnailLoader {
public:
    // Runs on the main run loop for an index that is wanted when it runs; `error` is empty unless
    // `thumbnail` is null.
    using Delivery = std::function<void(size_t index, Image* thumbnail, const std::string& error)>;

    // Makes nothing until asked (see want). Made and destroyed on the main thread.
    ThumbnailLoader(std::vector<std::string> paths, int pixels, Delivery delivery);
    // Never waits for the worker: it is told to stop, ends after the file in hand, and holds
    // everything it reads. Thumbnails not yet delivered are dropped.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Asks for the thumbnail of `paths[index]`, after those asked for before; once delivered it
    // is not made again until forgotten. Main thread.
    void want(size_t index);
    // Takes the request back: not made if not begun, not delivered if made. Main thread.
    void forget(size_t index);
    bool wants(size_t index) const { return wanted_[index]; }

private:
    struct Work;

    void deliver(size_t index, Image* thumbnail, const std::string& error);

    std::shared_ptr<Work> work_;
    Delivery delivery_;
    std::vector<bool> wanted_;  // main thread only
    // Cleared (on the main thread) before the loader goes: posted deliveries check it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
