/*
 * Finds the /dev/video nodes that report video capture and opens the first one that accepts RGB24
 * through libv4l2. It keeps the width, height, row stride and frame size that the driver agreed
 * to. capturePicture reads whole frames once select reports data, throwing away a few frames
 * before the first picture, and wraps the last frame's bytes as an image.
 */
#include "V4L2Camera.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <libv4l2.h>
#include <sys/select.h>

namespace {

// The size asked for; the device answers with the nearest it has.
constexpr int kWantedWidth = 1280;
constexpr int kWantedHeight = 720;
// The first frames of many cameras are dark while exposure settles.
constexpr int kSettlingFrames = 4;
// A frame must arrive within this many seconds, or readFrame fails with "the camera sent no
// picture".
constexpr int kFrameTimeoutSeconds = 5;

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool capturesVideo(const std::string& path)
{
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    const bool ok = v4l2_ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    v4l2_close(fd);
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone, while capabilities
    // covers the whole device and could report capture for a node that has none.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    return ok && (caps & V4L2_CAP_VIDEO_CAPTURE);
}

} // namespace

std::vector<std::string> V4L2Camera::captureDevices()
{
    std::vector<std::string> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        // A prefix test: "video0" passes, "v4l-subdev0" does not.
        if (name.rfind("video", 0) == 0 && capturesVideo(entry.path().string()))
            devices.push_back(entry.path().string());
    }
    // Plain string order, so "/dev/video10" comes before "/dev/video2".
    std::sort(devices.begin(), devices.end());
    return devices;
}

std::unique_ptr<V4L2Camera> V4L2Camera::openFirst(std::string& error)
{
    const std::vector<std::string> devices = captureDevices();
    if (devices.empty()) {
        error = "no camera was found";
        return nullptr;
    }
    // A failing node leaves its reason in error and the next one is tried, so when all fail, error
    // holds the last reason.
    for (const std::string& device : devices) {
        const int fd = v4l2_open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            error = systemError(device);
            continue;
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = kWantedWidth;
        format.fmt.pix.height = kWantedHeight;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        const v4l2_pix_format& pix = format.fmt.pix;
        // S_FMT rewrites the fields with what was granted, so the answer is checked. For 1280-wide
        // RGB, a row needs at least 3840 bytes, and 720 rows need a frame of at least 2,764,800
        // bytes.
        if (v4l2_ioctl(fd, VIDIOC_S_FMT, &format) != 0 || pix.pixelformat != V4L2_PIX_FMT_RGB24 || pix.width < 1
            || pix.height < 1 || pix.bytesperline < pix.width * 3 || pix.sizeimage < pix.bytesperline * pix.height) {
            error = device + " does not deliver RGB pictures";
            v4l2_close(fd);
            continue;
        }
        return std::unique_ptr<V4L2Camera>(
            new V4L2Camera(fd, int(pix.width), int(pix.height), pix.bytesperline, pix.sizeimage));
    }
    return nullptr;
}

V4L2Camera::V4L2Camera(int fd, int width, int height, size_t bytesPerRow, size_t frameBytes)
    : fd_(fd), width_(width), height_(height), bytesPerRow_(bytesPerRow), frameBytes_(frameBytes)
{
}

V4L2Camera::~V4L2Camera()
{
    v4l2_close(fd_);
}

bool V4L2Camera::readFrame(std::vector<uint8_t>& frame, std::string& error)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd_, &ready);
    timeval timeout{kFrameTimeoutSeconds, 0};
    const int waited = select(fd_ + 1, &ready, nullptr, nullptr, &timeout);
    if (waited <= 0) {
        error = waited == 0 ? "the camera sent no picture" : systemError("waiting for the camera");
        return false;
    }
    frame.resize(frameBytes_);
    const ssize_t got = v4l2_read(fd_, frame.data(), frame.size());
    // The buffer holds the driver's full frame size, but only the rows the image reads
    // (bytesPerRow times height) must have arrived.
    if (got < 0 || size_t(got) < bytesPerRow_ * size_t(height_)) {
        error = got < 0 ? systemError("reading the camera") : "the camera sent a short picture";
        return false;
    }
    return true;
}

LMRef<Image> V4L2Camera::capturePicture(std::string& error)
{
    std::vector<uint8_t> frame;
    // settled_ is set only after the skipped frames were read, so a failure among them makes the
    // next call skip them again.
    for (int skipped = 0; !settled_ && skipped < kSettlingFrames; ++skipped) {
        if (!readFrame(frame, error))
            return nullptr;
    }
    settled_ = true;
    if (!readFrame(frame, error))
        return nullptr;
    return Image::imageWithPixels(width_, height_, 8, 24, bytesPerRow_, ColorModel::RGB, kImageAlphaNone,
                                  std::move(frame));
}
