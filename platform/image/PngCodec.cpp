// PNG decoding and encoding with libpng. libpng reports errors by longjmp, so each step that
// may fail runs in a small function that holds no C++ objects with destructors; buffers are
// owned by the callers and freed on every path.

#include "Codecs.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace image_codecs {
namespace {

// Deflate expands at most 1032 to 1, so a file holds at most 1032 times its size in raw rows.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct PngError {
    char message[160] = "";
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct PngSource {
    const uint8_t* bytes;
    size_t length;
    size_t position = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->length - source->position)
        png_error(png, "data ends early");
    std::memcpy(out, source->bytes + source->position, count);
    source->position += count;
}

struct PngReader {
    PngError error;
    PngSource source;
    uint64_t maxPixels = kImageMaxDecodePixels;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads the header and sets the transforms that give one of the canonical forms.
bool readHeader(PngReader& reader, Decoded& out)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reader.source, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (uint64_t(width) * height > reader.maxPixels) {
        std::snprintf(reader.error.message, sizeof reader.error.message,
                      "%u x %u pixels exceed the limit of %llu", unsigned(width), unsigned(height),
                      static_cast<unsigned long long>(reader.maxPixels));
        return false;
    }
    if (uint64_t(height) * png_get_rowbytes(png, info) > kMaxDeflateRatio * reader.source.length) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "%u x %u pixels cannot come from %zu bytes",
                      unsigned(width), unsigned(height), reader.source.length);
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = !(colorType & PNG_COLOR_MASK_COLOR);
    png_set_scale_16(png);
    png_set_packing(png);
    png_set_expand(png);  // palette to RGB, low-depth grey to 8 bits, transparency chunk to alpha
    png_set_interlace_handling(png);
    if (grey && !hasAlpha) {
        out.colorModel = ColorModel::Grey;
        out.alphaInfo = kImageAlphaNone;
        out.bitsPerPixel = 8;
    } else {
        png_set_gray_to_rgb(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        out.colorModel = ColorModel::RGB;
        out.alphaInfo = hasAlpha ? kImageAlphaPremultipliedLast : kImageAlphaNoneSkipLast;
        out.bitsPerPixel = 32;
    }
    png_read_update_info(png, info);
    out.width = int(width);
    out.height = int(height);
    if (png_get_rowbytes(png, info) != size_t(width) * size_t(out.bitsPerPixel / 8)) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "unexpected row size");
        return false;
    }
    return true;
}

bool readRows(PngReader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

void premultiplyRGBA(std::vector<uint8_t>& pixels)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = uint8_t((pixels[i + c] * alpha + 127) / 255);
    }
}

std::vector<png_bytep> rowPointers(uint8_t* base, int height, size_t bytesPerRow)
{
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = base + size_t(y) * bytesPerRow;
    return rows;
}

struct PngWriter {
    PngError error;
    std::vector<uint8_t>* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void writeToMemory(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void flushMemory(png_structp) {}

enum class PngOutput { Grey, RGB, RGBA };

PngOutput outputFor(const Image& image)
{
    if (image.hasAlpha())
        return PngOutput::RGBA;
    return image.colorModel() == ColorModel::Grey ? PngOutput::Grey : PngOutput::RGB;
}

// Converts one row of the image into the bytes the PNG row wants (straight alpha).
void packRow(const Image& image, int y, PngOutput output, uint8_t* rgba, uint8_t* row)
{
    image.copyRowRGBA(y, rgba);
    const int width = image.pixelWidth();
    for (int x = 0; x < width; ++x) {
        const uint8_t* in = rgba + 4 * x;
        const unsigned alpha = in[3];
        switch (output) {
        case PngOutput::Grey:
            row[x] = in[0];
            break;
        case PngOutput::RGB:
            std::memcpy(row + 3 * x, in, 3);
            break;
        case PngOutput::RGBA:
            if (alpha == 255) {
                std::memcpy(row + 4 * x, in, 4);
                break;
            }
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = alpha == 0 ? 0 : uint8_t(std::min(255u, (in[c] * 255 + alpha / 2) / alpha));
            row[4 * x + 3] = uint8_t(alpha);
            break;
        }
    }
}

bool writeImage(PngWriter& writer, const Image& image, PngOutput output, uint8_t* rgba, uint8_t* row)
{
    png_structp png = writer.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    static constexpr int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_write_fn(png, writer.out, writeToMemory, flushMemory);
    png_set_IHDR(png, writer.info, png_uint_32(image.pixelWidth()), png_uint_32(image.pixelHeight()), 8,
                 kColorTypes[int(output)], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast settings: the lowest level with run-length matching keeps most of what the default
    // level gains on a paper's grain at a tenth of its time; each row keeps its best filter.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, writer.info);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        packRow(image, y, output, rgba, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool isPng(const uint8_t* bytes, size_t length)
{
    return length >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool decodePng(const uint8_t* bytes, size_t length, uint64_t maxPixels, Decoded& out, std::string& error)
{
    PngReader reader;
    reader.source = {bytes, length};
    reader.maxPixels = maxPixels;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.error, onError, onWarning);
    reader.info = reader.png ? png_create_info_struct(reader.png) : nullptr;
    if (!reader.info) {
        error = "out of memory";
        return false;
    }
    const bool ok = readHeader(reader, out) && [&] {
        const size_t bytesPerRow = size_t(out.width) * size_t(out.bitsPerPixel / 8);
        out.pixels.assign(bytesPerRow * size_t(out.height), 0);
        std::vector<png_bytep> rows = rowPointers(out.pixels.data(), out.height, bytesPerRow);
        return readRows(reader, rows.data());
    }();
    if (!ok) {
        error = reader.error.message;
        out.pixels = {};
        return false;
    }
    if (out.alphaInfo == kImageAlphaPremultipliedLast)
        premultiplyRGBA(out.pixels);
    return true;
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error)
{
    PngWriter writer;
    writer.out = &out;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer.error, onError, onWarning);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info) {
        error = "out of memory";
        return false;
    }
    const PngOutput output = outputFor(image);
    std::vector<uint8_t> rgba(size_t(image.pixelWidth()) * 4);
    std::vector<uint8_t> row(size_t(image.pixelWidth()) * 4);
    if (!writeImage(writer, image, output, rgba.data(), row.data())) {
        error = writer.error.message;
        return false;
    }
    return true;
}

} // namespace image_codecs
