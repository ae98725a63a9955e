#include "FrameImage.h"

#include "Log.h"
#include "foundation/FileSystem.h"

#include <png.h>

namespace {

// The frame as PNG bytes with the top row first; empty, with a log line, on failure.
std::vector<uint8_t> encodePng(const FrameImage& frame, const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride makes libpng start at the last stored row, which is the top one.
    const png_int_32 stride = -static_cast<png_int_32>(frame.width * sizeof(FrameImage::Pixel));
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    if (png_image_write_get_memory_size(image, size, 0, frame.pixels.data(), stride, nullptr)) {
        bytes.resize(size);
        if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, frame.pixels.data(), stride, nullptr))
            size = 0;
    }
    if (size == 0)
        lmLog("Window: cannot encode %s (%s)", lmLoggablePath(path).c_str(), image.message);
    bytes.resize(size);
    return bytes;
}

} // namespace

void FrameImage::resize(int w, int h)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.resize(static_cast<size_t>(width) * height);
}

bool FrameImage::writePNG(const std::string& path) const
{
    if (empty()) {
        lmLog("Window: no frame to write to %s", lmLoggablePath(path).c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = encodePng(*this, path);
    return !bytes.empty() && writeFileAtomically(path, bytes);
}
