// PNG decoding. The chunks are walked and checked here (each one's CRC-32, the header's values,
// their order); the image data is inflated in one call when the whole picture is wanted, which is
// where a picked photo's time goes, and streamed row by row when the picture is reduced as it
// arrives, so that memory stays near the small picture's. Either way zlib's Adler-32 of the rows
// is checked, so a damaged or cut file is an error, never a wrong picture.

#include "Codecs.h"
#include "PngHeader.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace image_codecs {
namespace {

// Deflate expands at most 1032 to 1, so a file holds at most 1032 times its size in raw rows.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint8_t kSignature[kPngSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The filters read the row above, so even a decode that shrinks keeps a few rows of the file's
// whole width. The widest JPEG's width holds each row under 512 KiB at 16-bit RGBA.
constexpr uint32_t kMaxWidth = 65535;

uint16_t bigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The chunks a picture is made from: the image data stays in the file's buffer.
struct Chunks {
    PngHeader header;
    std::array<std::array<uint8_t, 4>, 256> palette;  // R, G, B, A; indices past the palette read opaque black
    bool transparency = false;                        // palette alpha or a transparent colour
    std::array<uint16_t, 3> key{};                    // the transparent grey or R, G, B, at the file's depth
    std::vector<std::pair<const uint8_t*, size_t>> data;
    size_t dataBytes = 0;
};

struct Failure {
    std::string& message;
    bool operator()(const char* text) const
    {
        message = text;
        return false;
    }
};

// tRNS: alpha for the first palette entries, or the one transparent grey or colour. A chunk that
// does not fit the picture is ignored, as readers commonly do.
void readTransparency(const uint8_t* payload, uint32_t length, int paletteEntries, Chunks& c)
{
    switch (c.header.colour) {
    case kPngPalette:
        if (length == 0 || length > uint32_t(paletteEntries))
            return;
        for (uint32_t i = 0; i < length; ++i)
            c.palette[i][3] = payload[i];
        break;
    case kPngGrey:
        if (length != 2)
            return;
        c.key[0] = bigEndian16(payload);
        break;
    case kPngRGB:
        if (length != 6)
            return;
        for (int i = 0; i < 3; ++i)
            c.key[size_t(i)] = bigEndian16(payload + 2 * i);
        break;
    default: return;
    }
    c.transparency = true;
}

// Refused from the header, before any pixel is made: more pixels than the cap, rows wider than
// kMaxWidth, or more rows than the file's bytes can inflate to.
bool withinLimits(const PngHeader& h, uint64_t maxPixels, size_t length, Failure fail)
{
    char text[160];
    if (uint64_t(h.width) * h.height > maxPixels) {
        std::snprintf(text, sizeof text, "%u x %u pixels exceed the limit of %llu", unsigned(h.width),
                      unsigned(h.height), static_cast<unsigned long long>(maxPixels));
        return fail(text);
    }
    if (h.width > kMaxWidth) {
        std::snprintf(text, sizeof text, "%u pixels wide exceed the limit of %u", unsigned(h.width),
                      unsigned(kMaxWidth));
        return fail(text);
    }
    if (uint64_t(h.height) * h.rowBytes(h.width) > kMaxDeflateRatio * length) {
        std::snprintf(text, sizeof text, "%u x %u pixels cannot come from %zu bytes", unsigned(h.width),
                      unsigned(h.height), length);
        return fail(text);
    }
    return true;
}

bool isType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Walks the chunks after the header up to IEND (a file that ends right after its image data is
// taken too: the data's own checksum says whether it is whole).
bool readChunks(const uint8_t* bytes, size_t length, uint64_t maxPixels, Chunks& c, Failure fail)
{
    for (auto& entry : c.palette)
        entry = {0, 0, 0, 255};
    if (const char* refused = readPngHeader(bytes + kPngSignatureBytes, length - kPngSignatureBytes, c.header))
        return fail(refused);
    if (!withinLimits(c.header, maxPixels, length, fail))
        return false;
    int paletteEntries = 0;
    bool dataEnded = false;
    size_t position = kPngStartBytes;
    while (!(position == length && !c.data.empty())) {
        if (length - position < kPngChunkFrameBytes)
            return fail("data ends early");
        const uint32_t size = bigEndian32(bytes + position);
        const uint8_t* type = bytes + position + 4;
        if (size > kPngMaxChunkLength || size > length - position - kPngChunkFrameBytes)
            return fail("data ends early");
        const uint8_t* payload = type + 4;
        position += kPngChunkFrameBytes + size_t(size);
        const bool critical = !(type[0] & 0x20);
        if (libdeflate_crc32(0, type, size + 4) != bigEndian32(payload + size)) {
            if (critical)
                return fail("a chunk is damaged (CRC error)");
            continue;  // an ancillary chunk is only a hint
        }
        const bool data = isType(type, "IDAT");
        if (!data && !c.data.empty())
            dataEnded = true;
        if (data) {
            if (dataEnded)
                return fail("the image data is split");
            c.data.emplace_back(payload, size);
            c.dataBytes += size;
        } else if (isType(type, "IEND")) {
            break;
        } else if (isType(type, "PLTE")) {
            if (!c.data.empty() || size % 3 != 0 || size == 0 || size > 3 * 256)
                return fail("the palette is damaged");
            paletteEntries = int(size / 3);
            for (int i = 0; i < paletteEntries; ++i)
                std::memcpy(c.palette[size_t(i)].data(), payload + 3 * i, 3);
        } else if (isType(type, "tRNS")) {
            if (c.data.empty())
                readTransparency(payload, size, paletteEntries, c);
        } else if (critical) {
            return fail("an unknown critical chunk");
        }
    }
    if (c.data.empty())
        return fail("no image data");
    if (c.header.colour == kPngPalette && paletteEntries == 0)
        return fail("the palette is missing");
    return true;
}

// --- Rows ----------------------------------------------------------------------------------------

// One pass of the picture: all of it, or one of Adam7's seven.
struct Pass {
    uint32_t x0, y0, dx, dy;
    uint32_t width, height;  // in pixels; either is 0 for a pass with no pixels
};

std::vector<Pass> passesOf(const PngHeader& h)
{
    if (!h.interlaced)
        return {{0, 0, 1, 1, h.width, h.height}};
    static constexpr uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<Pass> passes;
    for (const auto& [x0, y0, dx, dy] : kAdam7) {
        const uint32_t width = h.width > x0 ? (h.width - x0 + dx - 1) / dx : 0;
        const uint32_t height = h.height > y0 ? (h.height - y0 + dy - 1) / dy : 0;
        if (width > 0 && height > 0)
            passes.push_back({x0, y0, dx, dy, width, height});
    }
    return passes;
}

size_t inflatedSize(const PngHeader& h, const std::vector<Pass>& passes)
{
    size_t total = 0;
    for (const Pass& pass : passes)
        total += size_t(pass.height) * (1 + h.rowBytes(pass.width));
    return total;
}

template <size_t Step>
void unfilterPaeth(uint8_t* row, const uint8_t* prior, size_t n)
{
    for (size_t i = 0; i < Step && i < n; ++i)
        row[i] = uint8_t(row[i] + prior[i]);
    for (size_t i = Step; i < n; ++i) {
        const int a = row[i - Step], b = prior[i], c = prior[i - Step];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        row[i] = uint8_t(row[i] + ((pa <= pb && pa <= pc) ? a : pb <= pc ? b : c));
    }
}

template <size_t Step>
void unfilterAverage(uint8_t* row, const uint8_t* prior, size_t n)
{
    for (size_t i = 0; i < Step && i < n; ++i)
        row[i] = uint8_t(row[i] + (prior[i] >> 1));
    for (size_t i = Step; i < n; ++i)
        row[i] = uint8_t(row[i] + ((row[i - Step] + prior[i]) >> 1));
}

template <size_t Step>
bool unfilterStep(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n)
{
    switch (filter) {
    case 0: return true;
    case 1:
        for (size_t i = Step; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - Step]);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        return true;
    case 3: unfilterAverage<Step>(row, prior, n); return true;
    case 4: unfilterPaeth<Step>(row, prior, n); return true;
    default: return false;
    }
}

// Undoes the row's filter in place; `prior` is the row above, unfiltered (zeros for a pass's
// first row). False for an unknown filter.
bool unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n, size_t step)
{
    switch (step) {
    case 1: return unfilterStep<1>(filter, row, prior, n);
    case 2: return unfilterStep<2>(filter, row, prior, n);
    case 3: return unfilterStep<3>(filter, row, prior, n);
    case 4: return unfilterStep<4>(filter, row, prior, n);
    case 6: return unfilterStep<6>(filter, row, prior, n);
    default: return unfilterStep<8>(filter, row, prior, n);
    }
}

// --- From the file's samples to the canonical forms -------------------------------------------------

unsigned sampleAt(const uint8_t* row, size_t index, int depth)
{
    if (depth == 8)
        return row[index];
    if (depth == 16)
        return bigEndian16(row + 2 * index);
    const size_t bit = index * size_t(depth);
    return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
}

uint8_t eightBits(unsigned sample, int depth)
{
    if (depth == 16)
        return uint8_t((sample * 255 + 32767) / 65535);
    return uint8_t(sample * (255 / ((1u << depth) - 1)));
}

// Turns one unfiltered row of `count` pixels into grey bytes or straight R, G, B, A.
class RowExpander {
public:
    explicit RowExpander(const Chunks& c) : c_(c), h_(c.header) {}

    void expand(const uint8_t* in, uint32_t count, uint8_t* out) const
    {
        if (h_.depth == 8 && !c_.transparency && expandCommon(in, count, out))
            return;
        for (uint32_t x = 0; x < count; ++x)
            expandPixel(in, x, out);
    }

private:
    bool expandCommon(const uint8_t* in, uint32_t count, uint8_t* out) const
    {
        switch (h_.colour) {
        case kPngRGB:
            for (uint32_t x = 0; x < count; ++x, in += 3, out += 4)
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            return true;
        case kPngRGBA: std::memcpy(out, in, size_t(count) * 4); return true;
        case kPngGrey: std::memcpy(out, in, count); return true;
        default: return false;
        }
    }

    void expandPixel(const uint8_t* in, uint32_t x, uint8_t* out) const
    {
        const int depth = h_.depth;
        const size_t first = size_t(x) * size_t(h_.samples());
        switch (h_.colour) {
        case kPngGrey: {
            const unsigned grey = sampleAt(in, first, depth);
            if (!c_.transparency) {
                out[x] = eightBits(grey, depth);
                return;
            }
            out += 4 * size_t(x);
            out[0] = out[1] = out[2] = eightBits(grey, depth);
            out[3] = grey == c_.key[0] ? 0 : 255;
            return;
        }
        case kPngPalette: std::memcpy(out + 4 * size_t(x), c_.palette[sampleAt(in, first, depth)].data(), 4); return;
        case kPngGreyAlpha:
            out += 4 * size_t(x);
            out[0] = out[1] = out[2] = eightBits(sampleAt(in, first, depth), depth);
            out[3] = eightBits(sampleAt(in, first + 1, depth), depth);
            return;
        case kPngRGB: {
            out += 4 * size_t(x);
            bool keyed = c_.transparency;
            for (size_t i = 0; i < 3; ++i) {
                const unsigned sample = sampleAt(in, first + i, depth);
                keyed = keyed && sample == c_.key[i];
                out[i] = eightBits(sample, depth);
            }
            out[3] = keyed ? 0 : 255;
            return;
        }
        case kPngRGBA:
            out += 4 * size_t(x);
            for (size_t i = 0; i < 4; ++i)
                out[i] = eightBits(sampleAt(in, first + i, depth), depth);
            return;
        }
    }

    const Chunks& c_;
    const PngHeader& h_;
};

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

// --- Where the filtered rows come from -------------------------------------------------------------

// All of the image data inflated at once into one buffer, the rows unfiltered in place.
class InflatedRows {
public:
    bool inflate(const Chunks& c, size_t size, Failure fail)
    {
        std::vector<uint8_t> joined;
        const uint8_t* in = c.data[0].first;
        if (c.data.size() > 1) {
            joined.reserve(c.dataBytes);
            for (const auto& [bytes, length] : c.data)
                joined.insert(joined.end(), bytes, bytes + length);
            in = joined.data();
        }
        raw_ = std::make_unique_for_overwrite<uint8_t[]>(size);  // every byte is inflated into
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!inflater)
            return fail("out of memory");
        switch (libdeflate_zlib_decompress(inflater.get(), in, c.dataBytes, raw_.get(), size, nullptr)) {
        case LIBDEFLATE_SUCCESS: return true;
        case LIBDEFLATE_SHORT_OUTPUT: return fail("the image data ends early");
        case LIBDEFLATE_INSUFFICIENT_SPACE: return fail("there is more image data than pixels");
        default: return fail("the image data is damaged");
        }
    }
    uint8_t* next(size_t n, Failure)
    {
        uint8_t* row = raw_.get() + position_;
        position_ += n;
        return row;
    }
    bool finish(Failure) { return true; }

private:
    std::unique_ptr<uint8_t[]> raw_;
    size_t position_ = 0;
};

// The image data inflated a row at a time; the row before the current one stays readable.
class StreamedRows {
public:
    StreamedRows(const Chunks& c, size_t maxRow) : c_(c), rows_{std::vector<uint8_t>(maxRow), std::vector<uint8_t>(maxRow)}
    {
        opened_ = inflateInit(&stream_) == Z_OK;
    }
    ~StreamedRows()
    {
        if (opened_)
            inflateEnd(&stream_);
    }
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    uint8_t* next(size_t n, Failure fail)
    {
        current_ ^= 1;
        uint8_t* row = rows_[size_t(current_)].data();
        switch (pump(row, n, fail)) {
        case Pumped::Full: return row;
        case Pumped::Ended:
            if (stream_.avail_out == 0)
                return row;
            fail("the image data ends early");
            return nullptr;
        case Pumped::Failed: return nullptr;
        }
        return nullptr;
    }

    // The stream must end right after the last row: that is where its checksum is read.
    bool finish(Failure fail)
    {
        if (ended_)
            return true;
        uint8_t extra = 0;
        switch (pump(&extra, 1, fail)) {
        case Pumped::Ended:
            if (stream_.avail_out == 1)
                return true;
            [[fallthrough]];
        case Pumped::Full: return fail("there is more image data than pixels");
        case Pumped::Failed: return false;
        }
        return false;
    }

private:
    enum class Pumped { Full, Ended, Failed };

    Pumped pump(uint8_t* out, size_t n, Failure fail)
    {
        if (!opened_) {
            fail("out of memory");
            return Pumped::Failed;
        }
        if (ended_) {
            fail("the image data ends early");
            return Pumped::Failed;
        }
        stream_.next_out = out;
        stream_.avail_out = uInt(n);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0 && chunk_ < c_.data.size()) {
                stream_.next_in = const_cast<uint8_t*>(c_.data[chunk_].first);
                stream_.avail_in = uInt(c_.data[chunk_].second);
                ++chunk_;
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended_ = true;
                return Pumped::Ended;
            }
            if (status == Z_BUF_ERROR && stream_.avail_in == 0 && chunk_ == c_.data.size()) {
                fail("the image data ends early");
                return Pumped::Failed;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                fail(status == Z_MEM_ERROR ? "out of memory" : "the image data is damaged");
                return Pumped::Failed;
            }
        }
        return Pumped::Full;
    }

    const Chunks& c_;
    z_stream stream_{};
    bool opened_ = false;
    bool ended_ = false;
    size_t chunk_ = 0;
    std::array<std::vector<uint8_t>, 2> rows_;
    int current_ = 0;
};

// Reads every pass's rows from `source`, unfilters them and hands each one, with its pass and
// its row in the pass, to `take`.
template <typename Source, typename Take>
bool readPasses(const PngHeader& h, const std::vector<Pass>& passes, Source& source, Take take, Failure fail)
{
    const std::vector<uint8_t> zeros(h.rowBytes(h.width));
    const size_t step = h.filterStep();
    for (const Pass& pass : passes) {
        const size_t bytes = h.rowBytes(pass.width);
        const uint8_t* prior = zeros.data();
        for (uint32_t y = 0; y < pass.height; ++y) {
            uint8_t* row = source.next(1 + bytes, fail);
            if (!row)
                return false;
            if (!unfilter(row[0], row + 1, prior, bytes, step))
                return fail("a row has an unknown filter");
            take(pass, y, row + 1);
            prior = row + 1;
        }
    }
    return source.finish(fail);
}

// The whole picture, its rows expanded straight into place.
bool decodeWhole(const Chunks& c, const std::vector<Pass>& passes, InflatedRows& source, Decoded& out, Failure fail)
{
    const PngHeader& h = c.header;
    const size_t channels = size_t(out.bitsPerPixel / 8);
    const size_t outRow = size_t(h.width) * channels;
    out.pixels.resize(outRow * h.height);
    const RowExpander expander(c);
    const bool premultiply = out.alphaInfo == kImageAlphaPremultipliedLast;
    std::vector<uint8_t> scattered(h.interlaced ? outRow : 0);
    const auto take = [&](const Pass& pass, uint32_t y, const uint8_t* row) {
        uint8_t* target = out.pixels.data() + size_t(pass.y0 + y * pass.dy) * outRow;
        if (!h.interlaced) {
            expander.expand(row, pass.width, target);
            if (premultiply)
                premultiplyRGBA(target, pass.width);
            return;
        }
        expander.expand(row, pass.width, scattered.data());
        for (uint32_t x = 0; x < pass.width; ++x)
            std::memcpy(target + size_t(pass.x0 + x * pass.dx) * channels, scattered.data() + x * channels, channels);
    };
    if (!readPasses(h, passes, source, take, fail))
        return false;
    if (premultiply && h.interlaced)
        premultiplyRGBA(out.pixels.data(), out.pixels.size() / 4);
    return true;
}

// A decode that shrinks by a whole factor as the rows arrive: each output pixel is the rounded
// mean of its factor x factor block (fewer at the right and bottom edges), taken after
// premultiplying, so transparent pixels lend no colour. Rows in order need the sums of one band
// of blocks; an interlaced file's passes spread each block over the whole file, so it keeps the
// sums of all of them until its last pass.
class Reduction {
public:
    Reduction(int factor, const PngHeader& h, Decoded& out)
        : factor_(factor), channels_(out.bitsPerPixel / 8), width_(int(h.width)), height_(int(h.height)),
          outWidth_((width_ + factor - 1) / factor), outHeight_((height_ + factor - 1) / factor),
          interlaced_(h.interlaced), out_(out),
          sums_(size_t(outWidth_) * size_t(channels_) * size_t(interlaced_ ? outHeight_ : 1), 0)
    {
        out.pixels.assign(size_t(outWidth_) * size_t(outHeight_) * size_t(channels_), 0);
    }

    void add(const Pass& pass, uint32_t passRow, const uint8_t* pixels)
    {
        const int y = int(pass.y0 + passRow * pass.dy);
        if (!interlaced_) {
            addRow(pixels);
            const int rowsInBand = y % factor_ + 1;
            if (rowsInBand == factor_ || y == height_ - 1)
                emit(y / factor_, rowsInBand, sums_.data());
            return;
        }
        uint64_t* band = bandSums(y / factor_);
        for (uint32_t i = 0; i < pass.width; ++i) {
            uint64_t* sum = band + size_t((pass.x0 + i * pass.dx) / uint32_t(factor_)) * size_t(channels_);
            for (int c = 0; c < channels_; ++c)
                sum[c] += pixels[size_t(i) * size_t(channels_) + size_t(c)];
        }
    }

    void finish()
    {
        for (int band = 0; interlaced_ && band < outHeight_; ++band)
            emit(band, std::min(factor_, height_ - band * factor_), bandSums(band));
        out_.width = outWidth_;
        out_.height = outHeight_;
    }

private:
    uint64_t* bandSums(int band) { return sums_.data() + size_t(band) * size_t(outWidth_) * size_t(channels_); }

    void addRow(const uint8_t* in)
    {
        for (int block = 0; block < outWidth_; ++block) {
            uint64_t* sum = sums_.data() + size_t(block) * size_t(channels_);
            const int columns = std::min(factor_, width_ - block * factor_);
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < channels_; ++c)
                    sum[c] += *in++;
        }
    }

    void emit(int outRow, int rows, uint64_t* sums)
    {
        uint8_t* out = out_.pixels.data() + size_t(outRow) * size_t(outWidth_) * size_t(channels_);
        for (int block = 0; block < outWidth_; ++block) {
            const uint64_t count = uint64_t(rows) * uint64_t(std::min(factor_, width_ - block * factor_));
            uint64_t* sum = sums + size_t(block) * size_t(channels_);
            for (int c = 0; c < channels_; ++c, ++out) {
                *out = uint8_t((sum[c] + count / 2) / count);
                sum[c] = 0;
            }
        }
    }

    int factor_, channels_, width_, height_, outWidth_, outHeight_;
    bool interlaced_;
    Decoded& out_;
    std::vector<uint64_t> sums_;
};

bool decodeReduced(const Chunks& c, const std::vector<Pass>& passes, int factor, Decoded& out, Failure fail)
{
    const PngHeader& h = c.header;
    StreamedRows source(c, 1 + h.rowBytes(h.width));
    const RowExpander expander(c);
    const bool premultiply = out.alphaInfo == kImageAlphaPremultipliedLast;
    std::vector<uint8_t> expanded(size_t(h.width) * size_t(out.bitsPerPixel / 8));
    Reduction reduction(factor, h, out);
    const auto take = [&](const Pass& pass, uint32_t y, const uint8_t* row) {
        expander.expand(row, pass.width, expanded.data());
        if (premultiply)
            premultiplyRGBA(expanded.data(), pass.width);
        reduction.add(pass, y, expanded.data());
    };
    if (!readPasses(h, passes, source, take, fail))
        return false;
    reduction.finish();
    return true;
}

// Smallest possible shrink that keeps `target`. An interlaced file keeps eight bytes of sums per
// channel of the small picture, less than its whole picture's one byte per channel only from a
// shrink by 3 on: below that it comes whole.
int reductionFor(const PngHeader& h, DecodeTarget target)
{
    constexpr int kLeastInterlacedFactor = 3;
    for (int factor = int(std::max(h.width, h.height)); factor > 1; --factor) {
        if (keepsTarget(int(h.width), int(h.height), target, factor))
            return h.interlaced && factor < kLeastInterlacedFactor ? 1 : factor;
    }
    return 1;
}

void chooseForm(const Chunks& c, Decoded& out)
{
    const PngHeader& h = c.header;
    const bool alpha = h.colour == kPngGreyAlpha || h.colour == kPngRGBA || c.transparency;
    out.width = int(h.width);
    out.height = int(h.height);
    if (h.decodedBytesPerPixel(c.transparency) == 1) {
        out.colorModel = ColorModel::Grey;
        out.alphaInfo = kImageAlphaNone;
        out.bitsPerPixel = 8;
        return;
    }
    out.colorModel = ColorModel::RGB;
    out.alphaInfo = alpha ? kImageAlphaPremultipliedLast : kImageAlphaNoneSkipLast;
    out.bitsPerPixel = 32;
}

bool decodeChunks(const Chunks& c, DecodeTarget target, Decoded& out, Failure fail)
{
    chooseForm(c, out);
    const std::vector<Pass> passes = passesOf(c.header);
    const int factor = reductionFor(c.header, target);
    if (factor > 1)
        return decodeReduced(c, passes, factor, out, fail);
    InflatedRows source;
    return source.inflate(c, inflatedSize(c.header, passes), fail) && decodeWhole(c, passes, source, out, fail);
}

} // namespace

bool isPng(const uint8_t* bytes, size_t length)
{
    return length >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

bool decodePng(const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target, Decoded& out,
               std::string& error)
{
    const Failure fail{error};
    Chunks chunks;
    const bool ok = isPng(bytes, length) && readChunks(bytes, length, maxPixels, chunks, fail)
                    && decodeChunks(chunks, target, out, fail);
    if (!ok) {
        if (error.empty())
            error = "not a PNG picture";
        out.pixels = {};
    }
    return ok;
}

} // namespace image_codecs
