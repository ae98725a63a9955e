// PNG encoding with libpng. libpng reports errors by longjmp, so each step that may fail runs in
// a small function that holds no C++ objects with destructors; buffers are owned by the callers
// and freed on every path.

#include "Codecs.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace image_codecs {
namespace {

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

bool everyPixelOpaque(const Image& image, uint8_t* rgba)
{
    const int width = image.pixelWidth();
    for (int y = 0; y < image.pixelHeight(); ++y) {
        image.copyRowRGBA(y, rgba);
        for (int x = 0; x < width; ++x) {
            if (rgba[4 * x + 3] != 255)
                return false;
        }
    }
    return true;
}

PngOutput outputFor(const Image& image, bool dropOpaqueAlpha, uint8_t* rgba)
{
    if (image.hasAlpha() && !(dropOpaqueAlpha && everyPixelOpaque(image, rgba)))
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

bool encodePng(const Image& image, bool dropOpaqueAlpha, std::vector<uint8_t>& out, std::string& error)
{
    PngWriter writer;
    writer.out = &out;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer.error, onError, onWarning);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info) {
        error = "out of memory";
        return false;
    }
    std::vector<uint8_t> rgba(size_t(image.pixelWidth()) * 4);
    std::vector<uint8_t> row(size_t(image.pixelWidth()) * 4);
    const PngOutput output = outputFor(image, dropOpaqueAlpha, rgba.data());
    if (!writeImage(writer, image, output, rgba.data(), row.data())) {
        error = writer.error.message;
        return false;
    }
    return true;
}

} // namespace image_codecs
