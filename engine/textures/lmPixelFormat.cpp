/*
 * Packs 8-bit RGBA pixels into 16-bit layouts by dropping each channel's low bits. The runtime
 * format is switched once per call into a template instantiation, so the per-pixel loop has no
 * branch.
 */
#include "textures/lmPixelFormat.h"

namespace {

template <lmPixelFormat Format>
uint16_t pack(const uint8_t* p)
{
    unsigned r = p[0], g = p[1], b = p[2], a = p[3];
    // Example for RGB565 with r=255, g=128, b=0: (31<<11)|(32<<5)|0 gives 0xFC00. In RGB5A1 only
    // alpha's top bit survives, so a=127 packs as transparent and a=128 as opaque.
    if constexpr (Format == kLMPixelFormatRGB565)
        return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    else if constexpr (Format == kLMPixelFormatRGBA4444)
        return static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4);
    else
        return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | a >> 7);
}

// The format is chosen once, outside the pixel loop.
template <lmPixelFormat Format>
void convert(const uint8_t* rgba, uint16_t* out, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = pack<Format>(rgba + 4 * i);
}

} // namespace

uint16_t lmPackPixel16(lmPixelFormat format, const uint8_t rgba[4])
{
    uint16_t pixel = 0;
    // Goes through the array path with a count of one, so a single pixel and a buffer are packed
    // by the same rule.
    lmConvertRGBA8888Pixels(format, rgba, &pixel, 1);
    return pixel;
}

void lmConvertRGBA8888Pixels(lmPixelFormat format, const uint8_t* rgba, uint16_t* out, size_t pixelCount)
{
    switch (format) {
    case kLMPixelFormatRGB565:
        return convert<kLMPixelFormatRGB565>(rgba, out, pixelCount);
    case kLMPixelFormatRGBA4444:
        return convert<kLMPixelFormatRGBA4444>(rgba, out, pixelCount);
    case kLMPixelFormatRGB5A1:
        return convert<kLMPixelFormatRGB5A1>(rgba, out, pixelCount);
    // Formats with no 16-bit packing, and unknown numbers, write zeros instead of leaving `out`
    // untouched.
    default:
        for (size_t i = 0; i < pixelCount; ++i)
            out[i] = 0;
    }
}
