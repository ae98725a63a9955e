#pragma once
// The engine's numbering of texture pixel formats (shared with the render texture, the PVR
// reader and the application), and the conversions from 8-bit RGBA into the 16-bit formats.

#include <cstddef>
#include <cstdint>

// There is no format 0; any other number is unknown.
enum lmPixelFormat : int32_t {
    kLMPixelFormatRGBA8888 = 1,
    kLMPixelFormatRGB565 = 2,
    kLMPixelFormatA8 = 3,
    kLMPixelFormatI8 = 4,
    kLMPixelFormatAI88 = 5,
    kLMPixelFormatRGBA4444 = 6,
    kLMPixelFormatRGB5A1 = 7,
    kLMPixelFormatPVRTC4 = 8,
    kLMPixelFormatPVRTC2 = 9,
};

// One pixel (bytes R, G, B, A) packed into RGB565, RGBA4444 or RGB5A1 by dropping low bits
// (no rounding). Answers 0 for any other format.
uint16_t lmPackPixel16(lmPixelFormat format, const uint8_t rgba[4]);

// Packs pixelCount pixels of 4 bytes (R, G, B, A) into native-order 16-bit values.
void lmConvertRGBA8888Pixels(lmPixelFormat format, const uint8_t* rgba, uint16_t* out, size_t pixelCount);
