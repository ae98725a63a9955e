/*
 * Validates and decodes a PNG's IHDR chunk into a PngHeader. readPngHeader checks the chunk's
 * frame, type and CRC, then readFields checks the thirteen data bytes and fills the header. The
 * header's samples, rowBytes and filterStep then give the per-pixel and per-row sizes.
 */
#include "PngHeader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace image_codecs {
namespace {

// Allowed bit depths for each colour type; a colour value with no case falls through to false.
bool depthFits(const PngHeader& h)
{
    switch (h.colour) {
    case kPngGrey: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
    case kPngPalette: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
    case kPngRGB:
    case kPngGreyAlpha:
    case kPngRGBA: return h.depth == 8 || h.depth == 16;
    }
    return false;
}

const char* readFields(const uint8_t* payload, uint32_t length, PngHeader& h)
{
    constexpr const char* kDamaged = "the header is damaged";
    if (length != 13)
        return kDamaged;
    h.width = bigEndian32(payload);
    h.height = bigEndian32(payload + 4);
    h.depth = payload[8];
    h.colour = PngColourType(payload[9]);
    // Colour values 1 and 5, and anything above kPngRGBA, have no enumerator and are refused.
    const bool knownColour = payload[9] <= kPngRGBA && payload[9] != 1 && payload[9] != 5;
    const bool sized = h.width >= 1 && h.height >= 1 && h.width <= kPngMaxChunkLength && h.height <= kPngMaxChunkLength;
    // Bytes 10 and 11 (compression and filter method) must be zero, and byte 12 (interlace) must
    // be zero or one.
    if (!knownColour || !depthFits(h) || !sized || payload[10] != 0 || payload[11] != 0 || payload[12] > 1)
        return kDamaged;
    h.interlaced = payload[12] == 1;
    return nullptr;
}

} // namespace

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

int PngHeader::samples() const
{
    static constexpr int kSamples[] = {1, 0, 3, 1, 2, 0, 4};
    return kSamples[colour];
}

// Bytes per pixel, at least one: 16-bit RGBA gives 4*16/8 = 8, while 1-bit grey gives 0, which is
// raised to 1.
size_t PngHeader::filterStep() const { return size_t(std::max(1, samples() * depth / 8)); }

const char* readPngHeader(const uint8_t* chunk, size_t available, PngHeader& header)
{
    constexpr const char* kEndsEarly = "data ends early";
    if (available < kPngChunkFrameBytes)
        return kEndsEarly;
    const uint32_t size = bigEndian32(chunk);
    // available is at least 12 here, so the subtraction cannot wrap; a claimed length past the
    // bytes given is refused before the CRC reads them.
    if (size > kPngMaxChunkLength || size > available - kPngChunkFrameBytes)
        return kEndsEarly;
    const uint8_t* type = chunk + 4;
    if (std::memcmp(type, "IHDR", 4) != 0)
        return "the header is missing";
    // The CRC covers the type and data, not the length field.
    if (libdeflate_crc32(0, type, size + 4) != bigEndian32(type + 4 + size))
        return "a chunk is damaged (CRC error)";
    return readFields(type + 4, size, header);
}

} // namespace image_codecs
