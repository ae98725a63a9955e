/*
 * Decodes TGA pictures from a byte buffer, using reads that fail instead of passing the end.
 * lmTGALoadFromBuffer reads the header, turns away kinds it cannot decode and checks that the
 * remaining bytes can supply every pixel, all before allocating. It then lets a caller's check
 * look at the stored pixels, decodes raw or run-length data into R, G, B(, A) order, and reverses
 * the rows when the header's flag is set. Every outcome comes back as a record with a status
 * rather than as null. The packet walk and lmTGACountNonZeroPixels let a caller count cells
 * without decoding them.
 */
#include "content/tilemap/lmTGA.h"

#include "foundation/FileSystem.h"
#include "image/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHeaderSize = 18;

uint16_t littleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// B, G, R(, A) as stored becomes R, G, B(, A).
void swapRedAndBlue(uint8_t* pixel, size_t bytesPerPixel)
{
    // One- and two-byte pixels are left as stored.
    if (bytesPerPixel >= 3)
        std::swap(pixel[0], pixel[2]);
}

// The byte a stored pixel decodes to first: red, stored third, or grey.
uint8_t decodedFirstByte(const uint8_t* stored, size_t bytesPerPixel)
{
    return stored[bytesPerPixel >= 3 ? 2 : 0];
}

// One run-length packet: `pixels` pixels, either one stored pixel repeated (a run) or each stored.
struct RLEPacket {
    size_t pixels = 0;
    bool run = false;
};

// False at the end of the bytes.
bool readPacketHeader(lmTGASource& source, RLEPacket& packet)
{
    uint8_t header = 0;
    if (!source.read(&header, 1))
        return false;
    packet.run = header >= 128;
    // Bit 7 marks a run, and the low seven bits plus one give the length: 0x85 is a run of 6, and
    // 0x05 is 6 raw pixels.
    packet.pixels = packet.run ? header - 127u : header + 1u;
    return true;
}

// Walks the run-length packets that make `pixels` pixels without decoding them, handing each
// packet's stored pixels to `visit(stored, count, repeats)`: a run's one pixel with its length, a
// raw packet's pixels once each. False when the bytes end first.
template <typename Visit>
bool walkPackets(lmTGASource& source, size_t bytesPerPixel, size_t pixels, Visit visit)
{
    for (size_t filled = 0; filled < pixels;) {
        RLEPacket packet;
        if (!readPacketHeader(source, packet))
            return false;
        // The last packet is clamped to the pixels still wanted. A packet running past the image
        // counts only its part inside the image, and its extra raw bytes are not consumed.
        const size_t taken = std::min(packet.pixels, pixels - filled);
        const size_t stored = packet.run ? 1 : taken;
        const uint8_t* bytes = source.take(stored * bytesPerPixel);
        if (!bytes)
            return false;
        visit(bytes, stored, packet.run ? taken : 1);
        filled += taken;
    }
    return true;
}

// Whether the packets from here on fill `pixels` pixels.
bool packetsFill(lmTGASource source, size_t bytesPerPixel, size_t pixels)
{
    // source is a copy, so walking it leaves the caller's position at the start of the pixels.
    return walkPackets(source, bytesPerPixel, pixels, [](const uint8_t*, size_t, size_t) {});
}

// Whether the bytes left hold `pixels` pixels, stored or in run-length packets. Checked before
// the pixels are allocated, so memory follows what the file holds: a few megabytes of packets
// may claim gigabytes of pixels.
bool sourceCanSupply(const lmTGASource& source, const sImageTGA& info, size_t pixels)
{
    const size_t bytesPerPixel = info.bytesPerPixel();
    if (info.type == 10)
        return packetsFill(source, bytesPerPixel, pixels);
    // Dividing the bytes left, rather than multiplying the pixels, cannot overflow: 100 bytes at 3
    // per pixel hold 33 pixels.
    return pixels <= source.remaining() / bytesPerPixel;
}

} // namespace

bool lmTGASource::read(void* out, size_t count)
{
    // The count is compared against the bytes left rather than added to the position, so a huge
    // count cannot wrap around; a failed read consumes nothing.
    if (count > size_ - position_)
        return false;
    // The copy is skipped for zero bytes, where out may be the null data pointer of an empty
    // buffer.
    if (count)
        std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
}

bool lmTGASource::skip(size_t count)
{
    return take(count) != nullptr;
}

const uint8_t* lmTGASource::take(size_t count)
{
    if (count > size_ - position_)
        return nullptr;
    const uint8_t* bytes = data_ + position_;
    position_ += count;
    return bytes;
}

bool lmTGALoadHeader(lmTGASource& source, sImageTGA& info)
{
    uint8_t header[kHeaderSize];
    if (!source.read(header, sizeof header))
        return false;
    info.type = header[2];
    // Width and height are read as signed 16-bit values, so stored values of 32768 and above come
    // out negative and the header is rejected below.
    info.width = static_cast<int16_t>(littleEndian16(header + 12));
    info.height = static_cast<int16_t>(littleEndian16(header + 14));
    info.pixelDepth = header[16];
    // Bit 5 of the descriptor byte sets the flag that lmTGALoadFromBuffer acts on by reversing the
    // rows.
    info.flipped = (header[17] & 0x20) ? 1 : 0;
    if (info.width < 0 || info.height < 0)
        return false;
    // The image ID, then the colour map a true-colour file may still carry, come before the pixels.
    const uint8_t idLength = header[0];
    // A colour map is present only when byte 1 is set. Its entry size is given in bits and rounded
    // up to bytes: 15 or 16 bits take 2.
    const size_t mapEntries = header[1] ? littleEndian16(header + 5) : 0;
    const size_t mapEntryBytes = (header[7] + 7u) / 8u;
    return source.skip(idLength) && source.skip(mapEntries * mapEntryBytes);
}

bool lmTGALoadImageData(lmTGASource& source, sImageTGA& info)
{
    // Uncompressed pixels are copied in one read, then each one is swapped in place.
    if (!source.read(info.imageData.data(), info.imageData.size()))
        return false;
    const size_t bytesPerPixel = info.bytesPerPixel();
    for (size_t at = 0; at + bytesPerPixel <= info.imageData.size(); at += bytesPerPixel)
        swapRedAndBlue(&info.imageData[at], bytesPerPixel);
    return true;
}

bool lmTGALoadRLEImageData(lmTGASource& source, sImageTGA& info)
{
    const size_t bytesPerPixel = info.bytesPerPixel();
    const size_t pixels = info.imageData.size() / bytesPerPixel;
    for (size_t filled = 0; filled < pixels;) {
        RLEPacket packet;
        if (!readPacketHeader(source, packet))
            return false;
        // The last packet is clamped so that nothing is written past imageData.
        const size_t count = std::min(packet.pixels, pixels - filled);
        uint8_t* out = &info.imageData[filled * bytesPerPixel];
        // A run stores one pixel and a raw packet stores count of them; each is read straight into
        // its place.
        if (!source.read(out, (packet.run ? 1 : count) * bytesPerPixel))
            return false;
        for (size_t at = 0; at < count; ++at) {
            uint8_t* pixel = out + at * bytesPerPixel;
            // The run's first pixel is swapped at step 0, so the later copies repeat it already in
            // R, G, B order.
            if (packet.run && at > 0)
                std::memcpy(pixel, out, bytesPerPixel);
            else
                swapRedAndBlue(pixel, bytesPerPixel);
        }
        filled += count;
    }
    return true;
}

void lmTGAFlipImage(sImageTGA& info)
{
    // Row i is exchanged with row rows-1-i across the top half; with an odd count, the middle row
    // stays put. Clearing the flag records that the rows are now reversed.
    const size_t rowSize = static_cast<size_t>(info.width) * info.bytesPerPixel();
    const size_t rows = static_cast<size_t>(info.height);
    for (size_t i = 0; i < rows / 2; ++i)
        std::swap_ranges(info.imageData.begin() + static_cast<ptrdiff_t>(i * rowSize),
                         info.imageData.begin() + static_cast<ptrdiff_t>((i + 1) * rowSize),
                         info.imageData.begin() + static_cast<ptrdiff_t>((rows - 1 - i) * rowSize));
    info.flipped = 0;
}

std::unique_ptr<sImageTGA> lmTGALoadFromBuffer(const uint8_t* data, size_t size, const lmTGAPixelCheck& check)
{
    auto info = std::make_unique<sImageTGA>();
    lmTGASource source(data, size);
    if (!lmTGALoadHeader(source, *info)) {
        info->status = lmTGAStatusReadError;
        return info;
    }
    // Type 1 gets its own status so the log can say that indexed colour is not supported.
    if (info->type == 1) {
        info->status = lmTGAStatusIndexedColour;
        return info;
    }
    const uint8_t depth = info->pixelDepth;
    const bool wholeBytes = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    // Types 2, 3 and 10 are accepted at depths of whole bytes. Any other type, or a depth such as
    // 15 bits, is unsupported.
    if ((info->type != 2 && info->type != 3 && info->type != 10) || !wholeBytes) {
        info->status = lmTGAStatusUnsupportedType;
        return info;
    }
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    // The PNG and JPEG readers' cap: run-length packets can fill far more pixels than their bytes.
    if (pixels > kImageMaxDecodePixels) {
        info->status = lmTGAStatusOutOfMemory;
        return info;
    }
    // This runs before allocating, so a short or damaged file fails without taking memory sized by
    // its header.
    if (!sourceCanSupply(source, *info, pixels)) {
        info->status = lmTGAStatusReadError;
        return info;
    }
    // The caller's check sees the header and the stored pixels before any memory is allocated for
    // them; a refusal returns a record with no pixels.
    if (check && !check(*info, source)) {
        info->status = lmTGAStatusRefused;
        return info;
    }
    // An allocation failure is reported as a status instead of escaping as an exception.
    try {
        info->imageData.resize(pixels * info->bytesPerPixel());
    } catch (const std::bad_alloc&) {
        info->status = lmTGAStatusOutOfMemory;
        return info;
    }
    const bool read = info->type == 10 ? lmTGALoadRLEImageData(source, *info) : lmTGALoadImageData(source, *info);
    if (!read) {
        info->status = lmTGAStatusReadError;
        return info;
    }
    // Rows are reversed only when the descriptor flag is set, so callers get one row order
    // whatever the file used.
    if (info->flipped)
        lmTGAFlipImage(*info);
    return info;
}

std::unique_ptr<sImageTGA> lmTGALoad(const std::string& path, std::string* reason, const lmTGAPixelCheck& check)
{
    std::string bytes;
    // A file that readWholeFile cannot read returns only a status; the explanation is whatever
    // readWholeFile put in reason.
    if (!readWholeFile(path, bytes, reason, kLMTGAMaxFileLength)) {
        auto info = std::make_unique<sImageTGA>();
        info->status = lmTGAStatusCannotOpen;
        return info;
    }
    // bytes outlives the decode, which copies the pixels into imageData.
    return lmTGALoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), check);
}

uint64_t lmTGACountNonZeroPixels(const sImageTGA& header, lmTGASource pixels)
{
    const size_t bytesPerPixel = header.bytesPerPixel();
    const size_t count = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
    uint64_t nonZero = 0;
    // A run adds its length once for its one stored pixel, and raw pixels add one each: a run of 6
    // pixels with non-zero red adds 6.
    const auto add = [&](const uint8_t* stored, size_t storedPixels, size_t repeats) {
        for (size_t i = 0; i < storedPixels; ++i)
            nonZero += decodedFirstByte(stored + i * bytesPerPixel, bytesPerPixel) != 0 ? repeats : 0;
    };
    // The walk's result is ignored: pixels past the end of the bytes are not counted, and an
    // uncompressed source that is too short counts 0.
    if (header.type == 10)
        walkPackets(pixels, bytesPerPixel, count, add);
    else if (const uint8_t* stored = pixels.take(count * bytesPerPixel))
        add(stored, count, 1);
    return nonZero;
}

const char* lmTGAStatusDescription(int32_t status)
{
    // These phrases follow "cannot load <path>: " in the atlas log.
    switch (status) {
    case lmTGAStatusOK: return "read";
    case lmTGAStatusCannotOpen: return "cannot be read";
    case lmTGAStatusReadError: return "cut short or damaged";
    case lmTGAStatusIndexedColour: return "indexed colour is not supported";
    case lmTGAStatusOutOfMemory: return "more pixels than a picture may hold";
    case lmTGAStatusUnsupportedType: return "an unsupported kind of TGA";
    case lmTGAStatusRefused: return "refused before decoding";
    default: return "unknown status";
    }
}
