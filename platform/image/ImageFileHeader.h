#pragma once
// What a picture file's header says of its size, read without decoding it: the first chunk of a
// PNG, the markers of a JPEG up to its first scan. Tells a costly decode from a cheap one before it
// begins, so it reads the header where the decoder does: a file it finds none in fails to decode.

#include <cstdint>
#include <optional>
#include <string>

struct ImageFileHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;  // at the file's own depth: 8 for 16-bit RGBA, 3 for a colour JPEG

    // The bytes of the file's samples, which a decode goes through even when it shrinks the
    // picture; the largest number for a header (from outside) that promises more.
    uint64_t sampleBytes() const
    {
        const uint64_t pixels = uint64_t(width) * height;
        return bytesPerPixel != 0 && pixels > UINT64_MAX / bytesPerPixel ? UINT64_MAX : pixels * bytesPerPixel;
    }
};

// The header of the PNG or JPEG file at `path`; none for a file that cannot be read, another
// format, or a header that is damaged or ends early.
std::optional<ImageFileHeader> readImageFileHeader(const std::string& path);
