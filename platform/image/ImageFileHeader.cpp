/*
 * Reads a picture file's pixel size and a per-pixel byte count from its header alone, without
 * decoding any pixels: the first bytes choose PNG or JPEG. For PNG the header chunk comes from the
 * bytes already read; for JPEG the file is rewound and handed to the codec's header walk.
 */
#include "ImageFileHeader.h"

#include "Codecs.h"
#include "PngHeader.h"
#include "foundation/FileSystem.h"

#include <array>

namespace {

std::optional<ImageFileHeader> pngHeader(const uint8_t* start, size_t length)
{
    using namespace image_codecs;
    PngHeader png;
    if (readPngHeader(start + kPngSignatureBytes, length - kPngSignatureBytes, png))
        return std::nullopt;
    // Bytes per file pixel: samples times the depth rounded up to whole bytes, so four 16-bit
    // samples give 8 and one 1-bit sample gives 1.
    const auto sampleBytes = uint32_t(png.samples() * ((png.depth + 7) / 8));
    return ImageFileHeader{png.width, png.height, sampleBytes + uint32_t(png.decodedBytesPerPixel(false))};
}

} // namespace

std::optional<ImageFileHeader> readImageFileHeader(const std::string& path)
{
    std::FILE* file = openFileStreamForReading(path);
    if (!file)
        return std::nullopt;
    std::array<uint8_t, image_codecs::kPngStartBytes> start{};
    // A file shorter than the buffer gives a smaller `got`, which both signature tests receive.
    const size_t got = std::fread(start.data(), 1, start.size(), file);
    std::optional<ImageFileHeader> header;
    if (image_codecs::isPng(start.data(), got))
        header = pngHeader(start.data(), got);
    else if (image_codecs::isJpeg(start.data(), got) && std::fseek(file, 0, SEEK_SET) == 0)
        header = image_codecs::readJpegHeader(file);
    std::fclose(file);
    return header;
}
