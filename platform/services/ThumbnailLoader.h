#pragma once
// Makes small square pictures of image files on a few worker threads and hands each to the main
// thread as it is ready, so a grid of many photos opens at once and the main thread never
// decodes. Pictures come in the order asked, except that one whose header promises a costly
// decode (a huge PNG of any depth, a huge arithmetic-coded or progressive JPEG) waits for the
// cheaper ones asked for, and never takes the last free worker: a picture that is slow to decode
// holds back no other. Large files are decoded at reduced size, so a huge photo costs little more
// memory than a small one, and the loader never holds more than one decode per worker. A file
// that cannot be decoded comes back as null with the reason.

#include "image/Image.h"

#include <cstdint>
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
    // The path of picture `index`; called on the workers, so it must be safe on any thread.
    using PathOf = std::function<std::string(size_t index)>;
    // Makes one thumbnail (makeThumbnail, unless a test stands in); called on the workers.
    using Maker = std::function<LMRef<Image>(const std::string& path, int pixels, std::string* error)>;
    // Runs on the main run loop for an index that is wanted when it runs; `error` is empty unless
    // `thumbnail` is null.
    using Delivery = std::function<void(size_t index, Image* thumbnail, const std::string& error)>;

    // The thumbnails of `count` pictures; makes nothing until asked (see want). Made and
    // destroyed on the main thread.
    ThumbnailLoader(size_t count, PathOf pathOf, int pixels, Delivery delivery, Maker maker = makeThumbnail);
    // Never waits for the workers: they are told to stop, end after the file in hand, and hold
    // everything they read. Thumbnails not yet delivered are dropped.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Asks for the thumbnail of picture `index`, after those asked for before (see above); once
    // delivered it is not made again until forgotten. Main thread.
    void want(size_t index);
    // Takes the request back: not made if not begun, not delivered if made. Main thread.
    void forget(size_t index);
    bool wants(size_t index) const { return wanted_[index] != kNotWanted; }

    // Decodes at once, and the most of them that may be costly ones.
    static const int kWorkers;
    static const int kCostlyWorkers;
    // A decode through more bytes than this (see ImageFileHeader) is a costly one: half a second's
    // work or more.
    static constexpr uint64_t kCostlyDecodeBytes = uint64_t(128) << 20;

private:
    struct Work;

    // A thumbnail made for an earlier request of the same index, forgotten since, is dropped.
    void deliver(size_t index, uint32_t request, Image* thumbnail, const std::string& error);

    static constexpr uint32_t kNotWanted = 0;

    std::shared_ptr<Work> work_;
    Delivery delivery_;
    // Main thread only: the request each picture is wanted by, or kNotWanted.
    std::vector<uint32_t> wanted_;
    uint32_t lastRequest_ = kNotWanted;
    // Cleared (on the main thread) before the loader goes: posted deliveries check it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
