#pragma once
// Reads uncompressed and run-length-encoded true-colour or grey TGA pictures into memory. After
// a successful load the rows run bottom row first and 24- and 32-bit pixels are R, G, B(, A).
// The functions report through `status` and never raise.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum : int32_t {
    lmTGAStatusOK = 0,
    lmTGAStatusCannotOpen = 1,
    lmTGAStatusReadError = 2,
    lmTGAStatusIndexedColour = 3,
    lmTGAStatusOutOfMemory = 4,
    lmTGAStatusUnsupportedType = 5,
    lmTGAStatusRefused = 6,  // by the caller's check, before its pixels were decoded
};

struct sImageTGA {
    int32_t status = lmTGAStatusOK;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> imageData;
    // 1 while the rows are still top row first.
    int32_t flipped = 0;

    size_t bytesPerPixel() const { return pixelDepth / 8u; }
};

// The bytes of a TGA file, read front to back.
class lmTGASource {
public:
    lmTGASource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // False, reading nothing, when fewer than `count` bytes are left.
    bool read(void* out, size_t count);
    bool skip(size_t count);
    // The next `count` bytes, passed over; null, passing over nothing, when fewer are left.
    const uint8_t* take(size_t count);
    size_t remaining() const { return size_ - position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// A TGA file of more bytes is refused unread: a map of 4096 x 4096 cells at 32 bits, far more
// cells than a map may fill with tiles, takes 64 MiB.
inline constexpr size_t kLMTGAMaxFileLength = size_t{64} << 20;

// Looks at a picture before its pixels are decoded: its header, and `pixels` at its stored pixels
// (all of them there). False turns the picture down.
using lmTGAPixelCheck = std::function<bool(const sImageTGA& header, const lmTGASource& pixels)>;

// The file at `path`; never null. A file that cannot be read (not a regular file, larger than
// kLMTGAMaxFileLength) gives lmTGAStatusCannotOpen, with the reason when asked; pixels of other
// than 8, 16, 24 or 32 bits lmTGAStatusUnsupportedType; more than kImageMaxDecodePixels pixels
// lmTGAStatusOutOfMemory, fewer stored pixels or run-length packets than its size needs
// lmTGAStatusReadError, and a picture `check` turns down lmTGAStatusRefused, all before any pixel
// is allocated.
std::unique_ptr<sImageTGA> lmTGALoad(const std::string& path, std::string* reason = nullptr,
                                     const lmTGAPixelCheck& check = {});
// What a status says, for the log.
const char* lmTGAStatusDescription(int32_t status);
// The same from bytes in memory.
std::unique_ptr<sImageTGA> lmTGALoadFromBuffer(const uint8_t* data, size_t size, const lmTGAPixelCheck& check = {});

// How many of the stored pixels at `pixels` (as a check sees them) decode to a first byte, red or
// grey, other than 0; counted without decoding them.
uint64_t lmTGACountNonZeroPixels(const sImageTGA& header, lmTGASource pixels);

// The header into `info`, leaving `source` at the pixels (past the image ID and any colour map).
// False for a short header or a negative size.
bool lmTGALoadHeader(lmTGASource& source, sImageTGA& info);
// Stored pixels into `info.imageData` (already sized); false on a short read.
bool lmTGALoadImageData(lmTGASource& source, sImageTGA& info);
// Run-length packets into `info.imageData` (already sized); false on a short read.
bool lmTGALoadRLEImageData(lmTGASource& source, sImageTGA& info);
// Turns top-first rows into bottom-first ones and clears `flipped`.
void lmTGAFlipImage(sImageTGA& info);
