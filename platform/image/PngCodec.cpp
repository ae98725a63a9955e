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

// Holds the text of the last libpng error, or of a limit readHeader refuses. It is given to libpng
// as the error pointer so onError can find it. Longer messages are cut to 159 characters by
// snprintf.
struct PngError {
    char message[160] = "";
};

// Copies libpng's message, then longjmps to the setjmp of whichever step is running. It never
// returns, so libpng never continues after an error.
[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped: unlike the JPEG codec, damaged data stops a decode only when libpng raises
// an error.
void onWarning(png_structp, png_const_charp) {}

// The memory being read. position counts the bytes already handed to libpng and never passes
// length.
struct PngSource {
    const uint8_t* bytes;
    size_t length;
    size_t position = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Written as a subtraction so it cannot overflow. When fewer bytes remain, png_error goes
    // through onError and longjmps, so the memcpy below never reads past the end.
    if (count > source->length - source->position)
        png_error(png, "data ends early");
    std::memcpy(out, source->bytes + source->position, count);
    source->position += count;
}

// Its destructor frees the libpng structures on every return from decodePng, including after a
// step has returned false through a longjmp. decodePng replaces maxPixels with the caller's limit.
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
    // The jump target lives in this function, which holds only plain pointers, so a longjmp from
    // any libpng call below skips no destructor and just returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reader.source, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Both factors are 32-bit, so the 64-bit product cannot overflow. It is checked before any
    // pixel buffer exists.
    if (uint64_t(width) * height > reader.maxPixels) {
        std::snprintf(reader.error.message, sizeof reader.error.message,
                      "%u x %u pixels exceed the limit of %llu", unsigned(width), unsigned(height),
                      static_cast<unsigned long long>(reader.maxPixels));
        return false;
    }
    // Compares the rows' raw size in the file's own format with what deflate can yield. A 100-byte
    // file can hold at most 103 200 bytes of rows, so a 1000 × 1000 8-bit RGBA header (4 000 000
    // bytes) is refused.
    if (uint64_t(height) * png_get_rowbytes(png, info) > kMaxDeflateRatio * reader.source.length) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "%u x %u pixels cannot come from %zu bytes",
                      unsigned(width), unsigned(height), reader.source.length);
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    // A tRNS chunk comes before the image data, so png_read_info has already seen it;
    // png_set_expand later turns it into an alpha channel.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = !(colorType & PNG_COLOR_MASK_COLOR);
    // These transforms bring every depth and colour type to 8-bit samples. Interlace handling lets
    // png_read_image fill rows across all passes.
    png_set_scale_16(png);
    png_set_packing(png);
    png_set_expand(png);  // palette to RGB, low-depth grey to 8 bits, transparency chunk to alpha
    png_set_interlace_handling(png);
    // Only opaque grey stays one byte a pixel. Grey with alpha is widened to RGB so alpha is the
    // fourth byte, and opaque colour gets a 0xFF filler after it, so every other case is 4 bytes.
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
    // Applies the transforms to info, so the row size checked below is that of the transformed
    // rows.
    png_read_update_info(png, info);
    out.width = int(width);
    out.height = int(height);
    // Both decode paths size their buffers as width × 1 or width × 4 bytes; a transform that
    // yields any other row size is refused here before a row is written.
    if (png_get_rowbytes(png, info) != size_t(width) * size_t(out.bitsPerPixel / 8)) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "unexpected row size");
        return false;
    }
    return true;
}

// In its own function so its setjmp covers png_read_image, which fills every row through the
// passes of an interlaced file.
bool readRows(PngReader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

// One pointer per row into the contiguous buffer, top row first.
std::vector<png_bytep> rowPointers(uint8_t* base, int height, size_t bytesPerRow)
{
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = base + size_t(y) * bytesPerRow;
    return rows;
}

// Scales each colour by alpha/255, rounded: 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
// Opaque pixels are skipped unchanged.
void premultiplyRGBA(uint8_t* pixels, size_t count)
{
    for (uint8_t* pixel = pixels; pixel != pixels + 4 * count; pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            pixel[c] = uint8_t((pixel[c] * alpha + 127) / 255);
    }
}

// A decode that shrinks by a whole factor as the rows arrive: each output pixel is the rounded
// mean of its factor x factor block (fewer at the right and bottom edges), taken after
// premultiplying, so transparent pixels lend no colour. The buffers belong to the caller.
struct Reduction {
    // Pixels per side of each block; readRowsReduced is only reached with a factor above 1.
    int factor;
    // 1 for grey, 4 for RGB with filler or alpha.
    int channels;
    int width, height;  // of the file
    int outWidth;
    bool premultiplied;
    uint8_t* row;       // one decoded row of the file
    uint64_t* sums;     // one output row's sums per channel
    uint8_t* out;       // outWidth x ceil(height / factor) pixels
};

// Smallest possible shrink that keeps `target`; interlaced files come whole, since their passes
// need the whole picture in memory anyway.
int reductionFor(PngReader& reader, const Decoded& header, DecodeTarget target)
{
    if (png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE)
        return 1;
    // Tries factors from the largest down and returns the first that keepsTarget accepts.
    // Returning 1 sends the decode to decodeWhole.
    for (int factor = std::max(header.width, header.height); factor > 1; --factor) {
        if (keepsTarget(header.width, header.height, target, factor))
            return factor;
    }
    return 1;
}

// Adds one file row into the running sums. Block b starts at column b × factor; the last block may
// be narrower. With width 10 and factor 4 the blocks take 4, 4 and 2 columns, which together use
// the whole row.
void addRow(const Reduction& r)
{
    const uint8_t* in = r.row;
    for (int block = 0; block < r.outWidth; ++block) {
        uint64_t* sum = r.sums + size_t(block) * size_t(r.channels);
        const int columns = std::min(r.factor, r.width - block * r.factor);
        for (int x = 0; x < columns; ++x)
            for (int c = 0; c < r.channels; ++c)
                sum[c] += *in++;
    }
}

// Divides each sum by the pixels it holds, rounding to nearest, writes output row outRow, then
// zeroes the sums for the next band. In a bottom band of 2 rows, a corner block 2 columns wide
// divides by 4.
void emitRow(const Reduction& r, int outRow, int rows)
{
    uint8_t* out = r.out + size_t(outRow) * size_t(r.outWidth) * size_t(r.channels);
    for (int block = 0; block < r.outWidth; ++block) {
        const uint64_t count = uint64_t(rows) * uint64_t(std::min(r.factor, r.width - block * r.factor));
        uint64_t* sum = r.sums + size_t(block) * size_t(r.channels);
        for (int c = 0; c < r.channels; ++c, ++out) {
            *out = uint8_t((sum[c] + count / 2) / count);
            sum[c] = 0;
        }
    }
}

bool readRowsReduced(PngReader& reader, const Reduction& r)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    // Each row is read once in file order. This is only valid because reductionFor gave interlaced
    // files factor 1.
    for (int y = 0; y < r.height; ++y) {
        png_read_row(reader.png, r.row, nullptr);
        if (r.premultiplied)
            premultiplyRGBA(r.row, size_t(r.width));
        addRow(r);
        // Counts the band's rows so far. With height 10 and factor 4, rows are emitted at y = 3, 7
        // and 9, the last from 2 rows.
        const int rowsInBand = y % r.factor + 1;
        if (rowsInBand == r.factor || y == r.height - 1)
            emitRow(r, y / r.factor, rowsInBand);
    }
    return true;
}

// libpng writes rows straight into out.pixels and gives straight alpha, so premultiplying follows
// the whole read.
bool decodeWhole(PngReader& reader, Decoded& out)
{
    const size_t bytesPerRow = size_t(out.width) * size_t(out.bitsPerPixel / 8);
    out.pixels.assign(bytesPerRow * size_t(out.height), 0);
    std::vector<png_bytep> rows = rowPointers(out.pixels.data(), out.height, bytesPerRow);
    if (!readRows(reader, rows.data()))
        return false;
    if (out.alphaInfo == kImageAlphaPremultipliedLast)
        premultiplyRGBA(out.pixels.data(), out.pixels.size() / 4);
    return true;
}

// out.width and out.height stay the file's size until the read succeeds, since the Reduction is
// built from them; only then do they become the shrunk size.
bool decodeReduced(PngReader& reader, int factor, Decoded& out)
{
    const int channels = out.bitsPerPixel / 8;
    // Rounds up, so a partial block at the right or bottom still yields a pixel.
    const int outWidth = (out.width + factor - 1) / factor, outHeight = (out.height + factor - 1) / factor;
    std::vector<uint8_t> row(size_t(out.width) * size_t(channels));
    std::vector<uint64_t> sums(size_t(outWidth) * size_t(channels), 0);
    out.pixels.assign(size_t(outWidth) * size_t(outHeight) * size_t(channels), 0);
    const Reduction reduction{factor, channels, out.width, out.height, outWidth,
                              out.alphaInfo == kImageAlphaPremultipliedLast, row.data(), sums.data(),
                              out.pixels.data()};
    if (!readRowsReduced(reader, reduction))
        return false;
    out.width = outWidth;
    out.height = outHeight;
    return true;
}

// out points to the caller's vector; the destructor frees the libpng structures on every path.
struct PngWriter {
    PngError error;
    std::vector<uint8_t>* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// Appends each chunk libpng writes after whatever the vector already holds.
void writeToMemory(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing to flush: every byte is already in the vector.
void flushMemory(png_structp) {}

// The order matches kColorTypes in writeImage, which is indexed by this value.
enum class PngOutput { Grey, RGB, RGBA };

// A full pass over the image's rows through the scratch row, stopping at the first pixel whose
// alpha is below 255.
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

// Alpha is written only when the image has it and it is not both kept-optional and all opaque.
// Otherwise the colour model picks grey or RGB.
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
            // For a partly transparent pixel each colour is divided back by alpha, rounded and
            // held to 255. For example, 100 at alpha 128 becomes (25500 + 64) / 128 = 199. A pixel
            // with alpha 0 is written black.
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
    // The index is int(output), so it follows the order of PngOutput.
    static constexpr int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_write_fn(png, writer.out, writeToMemory, flushMemory);
    png_set_IHDR(png, writer.info, png_uint_32(image.pixelWidth()), png_uint_32(image.pixelHeight()), 8,
                 kColorTypes[int(output)], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast settings: the lowest level with run-length matching keeps most of what the default
    // level gains on a paper's grain at a tenth of its time; each row keeps its best filter.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // The header goes out before any row, and png_write_end follows the last one; libpng's write
    // calls need this order.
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
    // Compares the full eight-byte PNG signature; shorter data is never PNG.
    return length >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool decodePng(const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target, Decoded& out,
               std::string& error)
{
    PngReader reader;
    reader.source = {bytes, length};
    reader.maxPixels = maxPixels;
    // Errors go to onError with reader.error as their pointer. A null struct from either create
    // call is reported as out of memory.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.error, onError, onWarning);
    reader.info = reader.png ? png_create_info_struct(reader.png) : nullptr;
    if (!reader.info) {
        error = "out of memory";
        return false;
    }
    // readHeader leaves the file's size in out, from which the shrink factor is chosen.
    const bool ok = readHeader(reader, out) && [&] {
        const int factor = reductionFor(reader, out, target);
        return factor > 1 ? decodeReduced(reader, factor, out) : decodeWhole(reader, out);
    }();
    if (!ok) {
        error = reader.error.message;
        // No partial picture is returned; the header fields in out may still hold what readHeader
        // set.
        out.pixels = {};
        return false;
    }
    return true;
}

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
    // Four bytes a pixel, enough for the widest output, RGBA.
    std::vector<uint8_t> row(size_t(image.pixelWidth()) * 4);
    const PngOutput output = outputFor(image, dropOpaqueAlpha, rgba.data());
    if (!writeImage(writer, image, output, rgba.data(), row.data())) {
        error = writer.error.message;
        return false;
    }
    return true;
}

} // namespace image_codecs
