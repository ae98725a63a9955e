#pragma once
// Pictures the framework fetches from the maker's servers: one bounded GET (HTTPS, time-out,
// body cap), a 200 reply only, decoded under a pixel cap. The fetch and the decoding run on a
// worker of their own; the result reaches the main run loop.

#include "QVExport.h"

#include "image/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct ImageDownloadResult {
    LMRef<Image> image;  // null on failure
    std::string error;   // why not; never holds the reply's body
};

// The blocking fetch, for a worker.
QV_EXPORT ImageDownloadResult downloadImage(const std::string& url);

// `downloadImage` on a new worker; `completion` runs once on the main run loop, unless that loop
// has ended by then.
QV_EXPORT void downloadImageInBackground(const std::string& url,
                                         std::function<void(const ImageDownloadResult&)> completion);

inline constexpr double kImageDownloadTimeoutSeconds = 20;
inline constexpr std::size_t kImageDownloadMaxBytes = 2 * 1024 * 1024;
inline constexpr uint64_t kImageDownloadMaxPixels = 2048 * 2048;
