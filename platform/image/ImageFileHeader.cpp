#include "ImageFileHeader.h"

#include "Codecs.h"
#include "foundation/FileSystem.h"

#include <array>
#include <cstring>

namespace {

// Signature, the header chunk's length and type, then its width, height, depth and colour type.
constexpr size_t kPngHeaderBytes = 8 + 8 + 10;

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The first chunk, which the decoder too takes only as the header.
std::optional<ImageFileHeader> pngHeader(const uint8_t* bytes)
{
    static constexpr uint32_t kSamples[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t depth = bytes[24], colour = bytes[25];
    if (colour > 6 || kSamples[colour] == 0 || depth == 0 || depth > 16)
        return std::nullopt;
    return ImageFileHeader{bigEndian32(bytes + 16), bigEndian32(bytes + 20), (kSamples[colour] * depth + 7) / 8};
}

} // namespace

std::optional<ImageFileHeader> readImageFileHeader(const std::string& path)
{
    std::FILE* file = openFileStreamForReading(path);
    if (!file)
        return std::nullopt;
    std::array<uint8_t, kPngHeaderBytes> start{};
    const size_t got = std::fread(start.data(), 1, start.size(), file);
    std::optional<ImageFileHeader> header;
    if (got == start.size() && image_codecs::isPng(start.data(), got))
        header = pngHeader(start.data());
    else if (image_codecs::isJpeg(start.data(), got) && std::fseek(file, 0, SEEK_SET) == 0)
        header = image_codecs::readJpegHeader(file);
    std::fclose(file);
    return header;
}
