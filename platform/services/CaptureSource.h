#pragma once
// Where the camera's pictures come from: the machine's first V4L2 capture device, or a stand-in
// that a test installs in its place.

#include "image/Image.h"

#include <functional>
#include <memory>
#include <string>

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // The next picture, upright; null with the reason in `error` when the device fails. Called
    // on the camera's worker thread, one call at a time.
    virtual LMRef<Image> capturePicture(std::string& error) = 0;
};

using CaptureSourceFactory = std::function<std::unique_ptr<CaptureSource>(std::string& error)>;

// Whether there is a camera: a factory is installed, or a capture device exists. Any thread.
bool captureSourceAvailable();
// Opens the installed factory's source, else the first capture device; null with the reason in
// `error` when neither opens. Any thread.
std::unique_ptr<CaptureSource> openCaptureSource(std::string& error);
// Stands in for the machine's devices; an empty factory gives them back.
void setCaptureSourceFactory(CaptureSourceFactory factory);
