#include "FrameImage.h"

#include "Log.h"

#include <cstdio>
#include <png.h>

void FrameImage::resize(int w, int h)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.resize(static_cast<size_t>(width) * height);
}

bool FrameImage::writePNG(const std::string& path) const
{
    if (empty()) {
        lmLog("Window: no frame to write to %s", path.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride makes libpng start at the last stored row, which is the top one.
    const png_int_32 stride = -static_cast<png_int_32>(width * sizeof(Pixel));
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), stride, nullptr)) {
        lmLog("Window: cannot write %s (%s)", path.c_str(), image.message);
        return false;
    }
    return true;
}
