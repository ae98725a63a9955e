#pragma once
// Internal: a PNG's header chunk, read the one way both the decoder and the cost estimate
// (ImageFileHeader) read it, so that they cannot see different sizes in a file, nor one of them
// a header where the other refuses the file. Not for use outside platform/image.

#include <cstddef>
#include <cstdint>

namespace image_codecs {

uint32_t bigEndian32(const uint8_t* bytes);

enum PngColourType : uint8_t { kPngGrey = 0, kPngRGB = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRGBA = 6 };

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0;
    PngColourType colour = kPngGrey;
    bool interlaced = false;

    int samples() const;
    size_t rowBytes(uint32_t pixels) const { return (size_t(pixels) * size_t(samples() * depth) + 7) / 8; }
    // Distance, in bytes, between a byte and the one of the pixel before it that the filters use.
    size_t filterStep() const;
    // What the decoder makes of a pixel: grey stays one byte; everything else, grey with a
    // transparent colour included, becomes R, G, B and an alpha or unused byte.
    int decodedBytesPerPixel(bool transparency) const { return colour == kPngGrey && !transparency ? 1 : 4; }
};

constexpr size_t kPngSignatureBytes = 8;
// The chunk's length and type before its data, its CRC after.
constexpr size_t kPngChunkFrameBytes = 12;
constexpr uint32_t kPngMaxChunkLength = 0x7FFFFFFF;
// The signature and the whole header chunk.
constexpr size_t kPngStartBytes = kPngSignatureBytes + kPngChunkFrameBytes + 13;

// Reads the header from the first chunk, which the format puts first, and which the decoder
// takes as the header even before a chunk it would skip. `chunk` points at the chunk's length,
// with `available` bytes of the file from there. Null, or the reason the file is refused.
const char* readPngHeader(const uint8_t* chunk, size_t available, PngHeader& header);

} // namespace image_codecs
