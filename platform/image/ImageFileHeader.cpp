#include "ImageFileHeader.h"

#include "Codecs.h"
#include "foundation/FileSystem.h"

#include <unistd.h>

#include <array>
#include <cstring>

namespace {

// Signature, the header chunk's length and type, then its width, height, depth and colour type.
constexpr size_t kPngHeaderBytes = 8 + 8 + 10;
// A JPEG's frame header follows its application segments; a file that holds more segments than
// this before it is not walked further.
constexpr int kMaxJpegSegments = 256;

uint32_t bigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

bool readAt(int fd, off_t offset, uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, bytes, count, offset);
        if (got <= 0)
            return false;
        bytes += got;
        count -= size_t(got);
        offset += got;
    }
    return true;
}

std::optional<ImageFileHeader> pngHeader(const uint8_t* bytes)
{
    static constexpr uint32_t kSamples[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t depth = bytes[24], colour = bytes[25];
    if (colour > 6 || kSamples[colour] == 0 || depth == 0 || depth > 16)
        return std::nullopt;
    return ImageFileHeader{bigEndian(bytes + 16, 4), bigEndian(bytes + 20, 4), (kSamples[colour] * depth + 7) / 8};
}

bool isFrameMarker(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments after the start-of-image marker up to the frame header.
std::optional<ImageFileHeader> jpegHeader(int fd)
{
    off_t position = 2;
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        std::array<uint8_t, 4> marker{};
        if (!readAt(fd, position, marker.data(), marker.size()) || marker[0] != 0xFF)
            return std::nullopt;
        if (marker[1] == 0xFF) {  // a fill byte before the marker
            ++position;
            continue;
        }
        if (marker[1] == 0xDA || marker[1] == 0xD9)  // the image data or the end, with no frame before
            return std::nullopt;
        if (isFrameMarker(marker[1])) {
            std::array<uint8_t, 6> frame{};  // precision, height, width, components
            if (!readAt(fd, position + 4, frame.data(), frame.size()))
                return std::nullopt;
            return ImageFileHeader{bigEndian(&frame[3], 2), bigEndian(&frame[1], 2),
                                   uint32_t(frame[5]) * ((uint32_t(frame[0]) + 7) / 8)};
        }
        position += 2 + off_t(bigEndian(&marker[2], 2));
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageFileHeader> readImageFileHeader(const std::string& path)
{
    const int fd = openFileForReading(path);
    if (fd < 0)
        return std::nullopt;
    std::array<uint8_t, kPngHeaderBytes> start{};
    std::optional<ImageFileHeader> header;
    if (readAt(fd, 0, start.data(), start.size()) && image_codecs::isPng(start.data(), start.size()))
        header = pngHeader(start.data());
    else if (readAt(fd, 0, start.data(), 3) && image_codecs::isJpeg(start.data(), 3))
        header = jpegHeader(fd);
    ::close(fd);
    return header;
}
