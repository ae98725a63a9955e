// JPEG decoding and encoding with libjpeg, EXIF orientation with libexif. libjpeg reports
// errors through its error manager, which jumps back here; each step that may fail runs in a
// small function that holds no C++ objects with destructors, and the libjpeg objects are
// destroyed by their owners on every path.

#include "Codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>

#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>

namespace image_codecs {
namespace {

// Progressive files may hold thousands of tiny scans that take very long to decode.
constexpr int kMaxScans = 1000;
// A Huffman-coded file spends at least one bit on every 8×8 block of its first scan, and a
// block of a component sampled 1×1 beside one sampled 4×4 covers 32×32 pixels: a byte holds at
// most 8 × 1024 pixels. Arithmetic coding has no such floor; only kImageMaxDecodePixels holds it.
constexpr uint64_t kMaxPixelsPerHuffmanByte = 8 * 1024;
// A picture sent in several scans (progressive, or one component a scan) keeps every DCT
// coefficient of the whole picture until its last scan, whatever size it is decoded at. This
// holds a 24-megapixel 4:2:0 photo (69 MiB).
constexpr uint64_t kMaxCoefficientBytes = 80ull << 20;
// Each scan is decoded block by block over its components however few bytes it holds, so a
// file of a few kilobytes can ask for scans × blocks that take many seconds (some 25 ns a block).
// An ordinary progressive photo comes in about 10 scans, some 5 passes over its blocks: 3
// million block decodes for a 24-megapixel 4:2:0 photo (562 500 blocks), 6.75 million even in a
// dozen scans of every component. Sixteen passes over the largest picture the coefficient limit
// admits, 10.5 million, take about 0.3 s.
constexpr uint64_t kMaxScanBlocks = 16 * (kMaxCoefficientBytes / sizeof(JBLOCK));
constexpr uint8_t kStartOfScan = 0xDA;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void fail(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Junk between the header's segments, after the last row or before the end marker is common in
// real photos and harms nothing: no picture data is skipped. A progressive file is read whole
// before its first row comes out, so there only the marker the junk stands before tells that the
// picture's data is complete.
bool junkOutsidePictureData(j_common_ptr info)
{
    if (!info->is_decompressor)
        return false;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const bool lastRowOut = decompress->output_height > 0 && decompress->output_scanline >= decompress->output_height;
    return decompress->input_scan_number == 0 || lastRowOut || info->err->msg_parm.i[1] == JPEG_EOI;
}

// Warnings that mean the picture is damaged count as failures, so that damaged data stops the
// decode at once instead of filling the rest of the picture; the rest are ignored.
void onMessage(j_common_ptr info, int level)
{
    if (level != -1)
        return;
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        if (junkOutsidePictureData(info))
            break;
        fail(info);
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        fail(info);
    default:
        break;
    }
}

void checkScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        auto* error = reinterpret_cast<JpegError*>(info->err);
        std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxScans);
        std::longjmp(error->jump, 1);
    }
}

// The first Exif segment, where it lies in the file's bytes.
struct ExifSegment {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

void setUpErrors(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = fail;
    error.manager.emit_message = onMessage;
}

struct JpegReader {
    JpegReader()
    {
        setUpErrors(error);
        info.err = &error.manager;
    }
    JpegError error;
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    ExifSegment exif;
    bool created = false;
    ~JpegReader()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// The memory source never suspends: at the end of the data it warns, which fails.
unsigned readByte(j_decompress_ptr info)
{
    jpeg_source_mgr& source = *info->src;
    if (source.bytes_in_buffer == 0)
        (*source.fill_input_buffer)(info);
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

// Reads an APP1 segment. A file may hold thousands of them, and orientation needs only the first
// Exif one: it is noted where it lies in the caller's buffer, which the memory source reads from,
// and nothing is kept of the others.
boolean noteFirstExif(j_decompress_ptr info)
{
    static constexpr unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    jpeg_source_mgr& source = *info->src;
    auto& exif = *static_cast<ExifSegment*>(info->client_data);
    const unsigned high = readByte(info);
    const long length = long((high << 8) | readByte(info)) - 2;  // the length counts its own two bytes
    if (length <= 0)
        return TRUE;
    if (!exif.data && size_t(length) <= source.bytes_in_buffer && size_t(length) >= sizeof kExifHeader
        && std::memcmp(source.next_input_byte, kExifHeader, sizeof kExifHeader) == 0)
        exif = {source.next_input_byte, size_t(length)};
    (*source.skip_input_data)(info, length);
    return TRUE;
}

ImageOrientation exifOrientation(const ExifSegment& segment)
{
    if (!segment.data)
        return kImageOrientationUp;
    ExifData* exif = exif_data_new_from_data(segment.data, unsigned(segment.length));
    if (!exif)
        return kImageOrientationUp;
    int value = 0;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    return imageOrientationFromExif(value);
}

// A component's blocks as the library keeps them, rounded up to whole sampling units.
uint64_t componentBlocks(const jpeg_component_info& component)
{
    const auto roundUp = [](uint64_t value, int multiple) {
        return (value + uint64_t(multiple) - 1) / uint64_t(multiple) * uint64_t(multiple);
    };
    return roundUp(component.width_in_blocks, component.h_samp_factor)
           * roundUp(component.height_in_blocks, component.v_samp_factor);
}

// What the library allocates for a multi-scan picture's coefficients.
uint64_t coefficientBytes(const jpeg_decompress_struct& info)
{
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += componentBlocks(info.comp_info[i]);
    return blocks * sizeof(JBLOCK);
}

// The blocks one scan header (after its length) names: those of each listed component.
uint64_t blocksOfScan(const jpeg_decompress_struct& info, const uint8_t* header, size_t length)
{
    if (length == 0)
        return 0;
    const size_t listed = std::min<size_t>(header[0], (length - 1) / 2);
    uint64_t blocks = 0;
    for (size_t i = 0; i < listed; ++i) {
        for (int c = 0; c < info.num_components; ++c) {
            if (info.comp_info[c].component_id == header[1 + 2 * i])
                blocks += componentBlocks(info.comp_info[c]);
        }
    }
    return blocks;
}

struct ScanWork {
    unsigned scans = 0;
    uint64_t blocks = 0;
};

// Walks the file's markers as the library reads them: a marker is 0xFF and a code after any
// entropy-coded data, junk or fill bytes, and every code but a stuffed zero, TEM, the restarts
// and SOI starts a segment that holds its own length. Sums the blocks every scan will decode,
// before any of them is.
ScanWork scanWork(const jpeg_decompress_struct& info, const uint8_t* bytes, size_t length)
{
    constexpr uint8_t kStuffedZero = 0x00, kTemporary = 0x01, kStartOfImage = 0xD8, kFill = 0xFF;
    ScanWork work;
    const uint8_t* end = bytes + length;
    const uint8_t* at = bytes + 2;  // after the start marker
    while ((at = static_cast<const uint8_t*>(std::memchr(at, 0xFF, size_t(end - at)))) && end - at >= 2) {
        const uint8_t code = at[1];
        if (code == kFill) {
            ++at;
            continue;
        }
        at += 2;
        if (code == JPEG_EOI)
            break;
        if (code == kStuffedZero || code == kTemporary || (code >= JPEG_RST0 && code <= kStartOfImage))
            continue;
        if (end - at < 2)
            break;
        const size_t segment = size_t(at[0]) << 8 | at[1];
        const size_t inFile = std::min(segment, size_t(end - at));
        if (code == kStartOfScan) {
            ++work.scans;
            work.blocks += blocksOfScan(info, at + 2, inFile > 2 ? inFile - 2 : 0);
        }
        at += inFile;
    }
    return work;
}

uint64_t mebibytesRoundedUp(uint64_t bytes) { return (bytes + (1u << 20) - 1) >> 20; }

// The DCT can shrink by these denominators at almost no cost; the largest that keeps `target` wins.
unsigned scaleDenominator(const jpeg_decompress_struct& info, DecodeTarget target)
{
    for (unsigned denominator : {8u, 4u, 2u}) {
        if (keepsTarget(int(info.image_width), int(info.image_height), target, int(denominator)))
            return denominator;
    }
    return 1;
}

// Grey stays one byte a pixel; colour, CMYK included, becomes R, G, B and an unused byte.
bool decodesToGrey(const jpeg_decompress_struct& info) { return info.jpeg_color_space == JCS_GRAYSCALE; }

// Creating may fail: only from a function that has set the error jump.
void createDecompress(JpegReader& reader)
{
    jpeg_create_decompress(&reader.info);
    reader.created = true;
}

// The markers up to the first scan, read as a decode reads them before its first row.
bool readMarkers(JpegReader& reader, std::FILE* file)
{
    if (setjmp(reader.error.jump))
        return false;
    createDecompress(reader);
    jpeg_stdio_src(&reader.info, file);
    jpeg_read_header(&reader.info, TRUE);
    return true;
}

bool readHeader(JpegReader& reader, const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target,
                Decoded& out)
{
    jpeg_decompress_struct& info = reader.info;
    if (setjmp(reader.error.jump))
        return false;
    createDecompress(reader);
    reader.progress.progress_monitor = checkScans;
    info.progress = &reader.progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    info.client_data = &reader.exif;
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, noteFirstExif);
    jpeg_read_header(&info, TRUE);
    if (uint64_t(info.image_width) * info.image_height > maxPixels) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "%u x %u pixels exceed the limit of %llu",
                      info.image_width, info.image_height, static_cast<unsigned long long>(maxPixels));
        return false;
    }
    if (!info.arith_code && uint64_t(info.image_width) * info.image_height > kMaxPixelsPerHuffmanByte * length) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "%u x %u pixels cannot come from %zu bytes",
                      info.image_width, info.image_height, length);
        return false;
    }
    if (const uint64_t coefficients = jpeg_has_multiple_scans(&info) ? coefficientBytes(info) : 0;
        coefficients > kMaxCoefficientBytes) {
        std::snprintf(reader.error.message, sizeof reader.error.message,
                      "%u x %u pixels in several scans need %llu MiB, more than the limit of %llu MiB",
                      info.image_width, info.image_height,
                      static_cast<unsigned long long>(mebibytesRoundedUp(coefficients)),
                      static_cast<unsigned long long>(kMaxCoefficientBytes >> 20));
        return false;
    }
    if (const ScanWork work = jpeg_has_multiple_scans(&info) ? scanWork(info, bytes, length) : ScanWork{};
        work.blocks > kMaxScanBlocks) {
        std::snprintf(reader.error.message, sizeof reader.error.message,
                      "%u x %u pixels in %u scans need %llu block decodes, more than the limit of %llu",
                      info.image_width, info.image_height, work.scans,
                      static_cast<unsigned long long>(work.blocks), static_cast<unsigned long long>(kMaxScanBlocks));
        return false;
    }
    const bool grey = decodesToGrey(info);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = scaleDenominator(info, target);
    jpeg_calc_output_dimensions(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.colorModel = grey ? ColorModel::Grey : ColorModel::RGB;
    out.alphaInfo = grey ? kImageAlphaNone : kImageAlphaNoneSkipLast;
    out.bitsPerPixel = grey ? 8 : 32;
    out.orientation = exifOrientation(reader.exif);
    return true;
}

// Rows are added to `pixels` as they are decoded, so that damaged data stops the decode before
// the whole picture's memory is touched.
bool readRows(JpegReader& reader, const Decoded& header, std::vector<uint8_t>& pixels, size_t bytesPerRow)
{
    jpeg_decompress_struct& info = reader.info;
    if (setjmp(reader.error.jump))
        return false;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != header.width || int(info.output_height) != header.height
        || size_t(info.output_components) * info.output_width != bytesPerRow) {
        std::snprintf(reader.error.message, sizeof reader.error.message, "unexpected output layout");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        pixels.resize(pixels.size() + bytesPerRow);
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * bytesPerRow;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// CMYK as it comes out of the library (inverted when an Adobe marker says so) to RGB + 255,
// in place.
void cmykToRgb(std::vector<uint8_t>& pixels, bool inverted)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned k = inverted ? pixels[i + 3] : 255u - pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? pixels[i + c] : 255u - pixels[i + c];
            pixels[i + c] = uint8_t((ink * k + 127) / 255);
        }
        pixels[i + 3] = 255;
    }
}

struct JpegWriter {
    JpegWriter()
    {
        setUpErrors(error);
        info.err = &error.manager;
    }
    JpegError error;
    jpeg_compress_struct info{};
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    bool created = false;
    ~JpegWriter()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool writeImage(JpegWriter& writer, const Image& image, int quality, uint8_t* rgba, uint8_t* row)
{
    jpeg_compress_struct& info = writer.info;
    if (setjmp(writer.error.jump))
        return false;
    jpeg_create_compress(&info);
    writer.created = true;
    jpeg_mem_dest(&info, &writer.buffer, &writer.length);
    const bool grey = image.colorModel() == ColorModel::Grey;
    info.image_width = JDIMENSION(image.pixelWidth());
    info.image_height = JDIMENSION(image.pixelHeight());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        image.copyRowRGBA(y, rgba);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (grey)
                row[x] = rgba[4 * x];
            else
                std::memcpy(row + 3 * x, rgba + 4 * x, 3);
        }
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool isJpeg(const uint8_t* bytes, size_t length)
{
    return length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<ImageFileHeader> readJpegHeader(std::FILE* file)
{
    JpegReader reader;
    if (!readMarkers(reader, file))
        return std::nullopt;
    jpeg_decompress_struct& info = reader.info;
    const uint32_t sampleBytes = uint32_t(info.num_components) * ((uint32_t(info.data_precision) + 7) / 8);
    const bool decodedWhole = info.arith_code || jpeg_has_multiple_scans(&info);
    const uint32_t pixelBytes = !decodedWhole ? 0 : decodesToGrey(info) ? 1 : 4;
    return ImageFileHeader{info.image_width, info.image_height, sampleBytes + pixelBytes};
}

bool decodeJpeg(const uint8_t* bytes, size_t length, uint64_t maxPixels, DecodeTarget target, Decoded& out,
                std::string& error)
{
    JpegReader reader;
    const bool ok = readHeader(reader, bytes, length, maxPixels, target, out) && [&] {
        const size_t bytesPerRow = size_t(out.width) * size_t(out.bitsPerPixel / 8);
        out.pixels.clear();
        out.pixels.reserve(bytesPerRow * size_t(out.height));
        return readRows(reader, out, out.pixels, bytesPerRow);
    }();
    if (!ok) {
        error = reader.error.message;
        out.pixels = {};
        return false;
    }
    if (reader.info.out_color_space == JCS_CMYK)
        cmykToRgb(out.pixels, reader.info.saw_Adobe_marker);
    return true;
}

bool encodeJpeg(const Image& image, double quality, std::vector<uint8_t>& out, std::string& error)
{
    JpegWriter writer;
    const int libraryQuality = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    std::vector<uint8_t> rgba(size_t(image.pixelWidth()) * 4);
    std::vector<uint8_t> row(size_t(image.pixelWidth()) * 3);
    if (!writeImage(writer, image, libraryQuality, rgba.data(), row.data())) {
        error = writer.error.message;
        return false;
    }
    out.assign(writer.buffer, writer.buffer + writer.length);
    return true;
}

} // namespace image_codecs
