#pragma once
// Small PNG and JPEG files built byte by byte, so that tests control every field the decoders
// look at without another encoder.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct PngChunk {
    std::string type;
    Bytes data;
};

// How the image data is laid out: Adam7 interlacing (the rows are then the passes' rows, in
// order), and the zlib stream split into two IDAT chunks at a byte, `between` them.
struct PngData {
    bool interlaced = false;
    size_t splitAt = 0;
    std::vector<PngChunk> between = {};
};

// A PNG of the given header fields; `rows` are the raw scanlines without filter bytes (filter
// 0 is added), stored uncompressed inside a valid zlib stream. `extra` chunks go before IDAT.
Bytes makePng(uint32_t width, uint32_t height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& extra = {}, const PngData& data = {});

// Inserts an EXIF block holding only the orientation tag right after the JPEG's SOI marker.
Bytes withExifOrientation(const Bytes& jpeg, uint16_t orientation);

// A baseline grey JPEG of flat 8×8 blocks with a restart marker after every block; `junk` goes
// between the first block and its restart marker.
Bytes makeFlatGreyJpeg(uint16_t width, uint16_t height, const Bytes& junk = {});

// A progressive grey JPEG of flat 8×8 blocks: a scan of the DC coefficients, then `acScans`
// (at most 63) scans of one AC coefficient each; `junk` goes between the last scan's data and
// the end marker.
Bytes makeFlatGreyProgressiveJpeg(uint16_t width, uint16_t height, const Bytes& junk = {}, int acScans = 0);

// Rewrites the frame header's height and width of a baseline or progressive JPEG.
Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height);

// A baseline JPEG's frame header marked as arithmetic-coded: only the header says so, for tests
// of what is read before the data.
Bytes withArithmeticCodedFrame(Bytes jpeg);

} // namespace fixtures
