#pragma once
// A V4L2 capture device read through libv4l2, which converts whatever the device sends into
// 24-bit RGB.

#include "CaptureSource.h"

#include <string>
#include <vector>

class V4L2Camera final : public CaptureSource {
public:
    // The /dev/video* nodes that capture video, in name order.
    static std::vector<std::string> captureDevices();
    // The first of them that opens and agrees to send RGB; null with the reason otherwise.
    static std::unique_ptr<V4L2Camera> openFirst(std::string& error);

    ~V4L2Camera() override;
    V4L2Camera(const V4L2Camera&) = delete;
    V4L2Camera& operator=(const V4L2Camera&) = delete;

    LMRef<Image> capturePicture(std::string& error) override;

private:
    V4L2Camera(int fd, int width, int height, size_t bytesPerRow, size_t frameBytes);
    bool readFrame(std::vector<uint8_t>& frame, std::string& error);

    int fd_;
    int width_;
    int height_;
    size_t bytesPerRow_;
    size_t frameBytes_;
    bool settled_ = false;
};
