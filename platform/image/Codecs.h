#pragma once
// Internal: the PNG and JPEG codecs behind Image. Not for use outside platform/image.

#include "Image.h"
#include "ImageFileHeader.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace image_codecs {

// A decoded picture in one of Image's canonical forms.
struct Decoded {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    ColorModel colorModel = ColorModel::RGB;
    ImageAlphaInfo alphaInfo = kImageAlphaNoneSkipLast;
    ImageOrientation orientation = kImageOrientationUp;
    std::vector<uint8_t> pixels;
};

// Whether a width x height picture shrunk by `factor` (sides rounded up) stays at or above
// `target` (see DecodeTarget); a target of zeros keeps only the full size.
bool keepsTarget(int width, int height, DecodeTarget target, int factor);

bool isPng(const uint8_t* bytes, size_t length);
bool isJpeg(const uint8_t* bytes, size_t length);

// Both answer false and set `error` to one short reason on any failure, a picture of more than
// `maxPixels` pixels included (refused from its header, before any pixel is decoded). The cap
// counts the file's own size, whatever `target` lets the decode shrink it to.
bool decodePng(const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target, Decoded& out,
               std::string& error);
bool decodeJpeg(const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target, Decoded& out,
                std::string& error);

// The size in the frame header of the JPEG read from `file`, its markers walked by the decoder's
// own library and error handling, so that fill bytes, junk and tables before the frame are taken
// as a decode takes them; none for a file whose decode fails before its first scan.
std::optional<ImageFileHeader> readJpegHeader(std::FILE* file);

// `dropOpaqueAlpha`: a picture whose every pixel is opaque is written without its alpha channel.
bool encodePng(const Image& image, bool dropOpaqueAlpha, std::vector<uint8_t>& out, std::string& error);
bool encodeJpeg(const Image& image, double quality, std::vector<uint8_t>& out, std::string& error);

} // namespace image_codecs
