/*
 * Fetches one picture with fixed limits. downloadImage blocks while it makes a single request,
 * then turns a transport failure, a status other than 200 or a body that does not decode within
 * the pixel cap into a null image with a reason. downloadImageInBackground checks the URL first,
 * runs downloadImage on a detached thread and posts the result to the main run loop. A rejected
 * URL is also reported through the main run loop, so the completion never runs inside the caller's
 * call.
 */
#include "catalogue/ImageDownload.h"

#include "foundation/RunLoop.h"
#include "net/HTTPTransfer.h"

#include <thread>

ImageDownloadResult downloadImage(const std::string& url)
{
    HTTPRequest request;
    request.url = url;
    request.timeoutSeconds = kImageDownloadTimeoutSeconds;
    request.maxReplyBytes = kImageDownloadMaxBytes;
    const HTTPReply reply = performHTTPRequest(request);
    // Transport failures, including a time-out or an over-long body, return the transfer's own
    // error text.
    if (!reply.succeeded())
        return {nullptr, reply.error};
    // Example: a 404 reply gives a null image and "status 404"; redirects and other 2xx codes are
    // failures too.
    if (reply.statusCode != 200)
        return {nullptr, "status " + std::to_string(reply.statusCode)};
    // Decoded at scale 1, refusing pictures above kImageDownloadMaxPixels.
    LMRef<Image> image = Image::imageWithData(reinterpret_cast<const uint8_t*>(reply.body.data()), reply.body.size(), 1,
                                              kImageDownloadMaxPixels);
    if (!image)
        return {nullptr, "no picture within the limits in " + std::to_string(reply.body.size()) + " bytes"};
    return {image, ""};
}

// Detached, as on a global queue: nothing waits for it, and its result finds its way by itself.
void downloadImageInBackground(const std::string& url, std::function<void(const ImageDownloadResult&)> completion)
{
    if (!isAllowedHTTPURL(url)) {
        // The completion is moved into the posted task, so it still runs exactly once, later, on
        // the main loop.
        RunLoop::main()->post([completion = std::move(completion)] { completion({nullptr, "not an https URL"}); });
        return;
    }
    // The URL and completion are captured by value because the detached thread outlives this call.
    std::thread([url, completion = std::move(completion)]() mutable {
        ImageDownloadResult result = downloadImage(url);
        RunLoop::main()->post([completion = std::move(completion), result = std::move(result)] { completion(result); });
    }).detach();
}
