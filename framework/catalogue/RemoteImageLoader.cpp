/*
 * Wraps downloadImageInBackground so that a successful picture is placed in the view before the
 * caller's completion runs.
 */
#include "catalogue/RemoteImageLoader.h"

#include "catalogue/ImageDownload.h"

void loadImageIntoView(ImageView& view, const std::string& url,
                       std::function<void(Image* image, const std::string& error)> completion)
{
    // The LMRef keeps the view alive until the posted result arrives; a failure leaves the view's
    // current image in place.
    downloadImageInBackground(url, [view = LMRef<ImageView>(&view), completion = std::move(completion)](
                                       const ImageDownloadResult& result) {
        if (result.image)
            view->setImage(result.image.get());
        completion(result.image.get(), result.error);
    });
}
