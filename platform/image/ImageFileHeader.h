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
    // The bytes a decode shrunk to a thumbnail goes through for each of the file's pixels: its
    // samples, each at least a byte, and the pixel the decoder makes of them wherever it makes
    // one for every pixel of the file (see readImageFileHeader).
    uint32_t decodeBytesPerPixel = 0;

    // The largest number for a header (from outside) that promises more.
    uint64_t decodeBytes() const
    {
        const uint64_t pixels = uint64_t(width) * height;
        return decodeBytesPerPixel != 0 && pixels > UINT64_MAX / decodeBytesPerPixel ? UINT64_MAX
                                                                                       : pixels * decodeBytesPerPixel;
    }
};

// The header of the PNG or JPEG file at `path`; none for a file that cannot be read, another
// format, or a header that is damaged or ends early. A PNG is unpacked a pixel at a time into the
// decoder's grey byte or 32-bit pixel before it is shrunk, whatever its depth (a transparent
// colour, in a chunk after the header, is not looked for). A JPEG sent in one Huffman-coded scan
// is shrunk in the library's DCT, which skips what the small picture does not need; one
// arithmetic-coded or sent in several scans has every coefficient decoded, as costly as the
// whole picture's pixels.
std::optional<ImageFileHeader> readImageFileHeader(const std::string& path);
