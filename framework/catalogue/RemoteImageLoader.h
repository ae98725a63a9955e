#pragma once
// The framework's small image loader: one call that loads a picture from a URL into an image
// view (see ImageDownload for the limits), then reports. Main thread.

#include "QVExport.h"

#include "image/Image.h"
#include "ui/ImageView.h"

#include <functional>
#include <string>

// Sets the view's image when the picture arrives, then calls `completion` with the image (null
// on failure) and the reason of a failure ("" on success), on the main run loop. The view is
// held until then.
QV_EXPORT void loadImageIntoView(ImageView& view, const std::string& url,
                                 std::function<void(Image* image, const std::string& error)> completion);
