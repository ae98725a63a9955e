// Large photos at full and at reduced size: time and peak memory of the intake's decode plus
// upright-and-scale to the 640-pixel photo, and of one picker thumbnail.
//
//   decode_bench
//
// Each case runs in a child process of its own, so that its peak resident size (getrusage) is
// its own and not the largest of all; the child starts from this small process. The files are
// made first: a 10000 x 10000 1-bit PNG, a 10000 x 10000 JPEG, an 8000 x 8000 JPEG, and progressive
// JPEGs of 8000 x 8000 and 6000 x 4000 (4:2:0), written row by row with libpng and libjpeg. Then
// hostile files whose decoding costs far more than their size: 6400 x 6400 flat grey JPEGs in 704
// scans (arithmetic and Huffman coded) and one in 16 scans, within the decoder's work budget,
// PNGs one row of 100 000 000 pixels high, and a picker thumbnail of a 65535 x 1525 16-bit RGBA PNG
// of zeros behind a damaged ancillary chunk. CPU time is given beside the wall time because the
// machine may be shared.

#include "ZeroPng.h"

#include "photo/ScaleAndRotate.h"
#include "TemporaryFolder.h"

#include "image/BitmapContext.h"
#include "services/ThumbnailLoader.h"

#include <png.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kThumbnailPixels = 180;  // a phone grid's cell at two pixels per point

bool writeStripedPng(const std::string& path, int side)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(side + 7) / 8);
    for (int y = 0; y < side; ++y) {
        std::fill(row.begin(), row.end(), (y / 64) % 2 ? 0xF0 : 0x0F);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Writes a JPEG row by row: `configure` adjusts the compressor's defaults, `fill` makes row y.
bool writeJpeg(const std::string& path, int width, int height, int components,
               const std::function<void(jpeg_compress_struct&)>& configure,
               const std::function<void(int, std::vector<JSAMPLE>&)>& fill)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_error_mgr errors;
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        fill(y, row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

enum class Scans { Baseline, Progressive };

bool writeGradientJpeg(const std::string& path, int width, int height, Scans scans = Scans::Baseline)
{
    const auto configure = [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, 75, TRUE);
        if (scans == Scans::Progressive)
            jpeg_simple_progression(&info);
    };
    const auto fill = [&](int y, std::vector<JSAMPLE>& row) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(x * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(y * 255 / height);
            row[size_t(x) * 3 + 2] = 128;
        }
    };
    return writeJpeg(path, width, height, 3, configure, fill);
}

// Every coefficient sent alone and refined bit by bit: 64 coefficients in 11 scans each, the
// most a grey picture can be sent in; the first `count` of those scans.
std::vector<jpeg_scan_info> mostScans(size_t count)
{
    constexpr int kLowestBit = 10;  // libjpeg's largest point transform
    std::vector<jpeg_scan_info> scans;
    for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
        scans.push_back({1, {0}, coefficient, coefficient, 0, kLowestBit});
        for (int bit = kLowestBit - 1; bit >= 0; --bit)
            scans.push_back({1, {0}, coefficient, coefficient, bit + 1, bit});
    }
    scans.resize(std::min(count, scans.size()));
    return scans;
}

// A flat grey picture in the first `scanCount` of mostScans().
bool writeManyScanJpeg(const std::string& path, int side, size_t scanCount, bool arithmetic)
{
    const std::vector<jpeg_scan_info> scans = mostScans(scanCount);
    const auto configure = [&](jpeg_compress_struct& info) {
        info.arith_code = arithmetic;
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    };
    return writeJpeg(path, side, side, 1, configure, [](int, std::vector<JSAMPLE>& row) {
        std::fill(row.begin(), row.end(), JSAMPLE(128));
    });
}

// The intake's photo: decoded (whole or reduced), turned upright and scaled to 640.
bool intake(const std::string& path, bool reduced)
{
    const DecodeTarget target = reduced ? DecodeTarget{int(kMaxPhotoSide), 0} : DecodeTarget{};
    LMRef<Image> image = Image::imageWithContentsOfFile(path, target);
    return image && scaleAndRotateImage(*image);
}

// A thumbnail as the picker made it before reduced decoding: the whole picture drawn small.
bool wholeThumbnail(const std::string& path)
{
    LMRef<Image> image = Image::imageWithContentsOfFile(path);
    LMRef<BitmapContext> context = BitmapContext::create(nullptr, kThumbnailPixels, kThumbnailPixels, 8, 0,
                                                         ColorModel::RGB, kImageAlphaPremultipliedLast);
    if (!image || !context)
        return false;
    context->drawImage({{0, 0}, {double(kThumbnailPixels), double(kThumbnailPixels)}}, *image);
    return bool(context->makeImage());
}

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Runs `work` in a child and prints its time and peak memory.
void measure(const char* name, const std::function<bool()>& work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const Steady::time_point start = Steady::now();
        const double cpuStart = cpuMilliseconds();
        const bool ok = work();
        const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        std::printf("%-34s %10.0f %10.0f %12.0f%s\n", name, ms, cpuMilliseconds() - cpuStart, peakMegabytes(),
                    ok ? "" : "  (failed)");
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main()
{
    const std::filesystem::path folder = temporaryFolderOrExit("decode_bench") / "grafona-decode-bench";
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "10000-1bit.png").string(), jpeg = (folder / "10000.jpg").string(),
                      photo = (folder / "8000.jpg").string(), progressive = (folder / "8000-progressive.jpg").string(),
                      progressive24 = (folder / "6000x4000-progressive.jpg").string(),
                      scansArithmetic = (folder / "704-scans-arithmetic.jpg").string(),
                      scansHuffman = (folder / "704-scans-huffman.jpg").string(),
                      scansWithin = (folder / "16-scans.jpg").string(),
                      wideRgba = (folder / "wide-rgba16.png").string(), wideGrey = (folder / "wide-grey8.png").string(),
                      deepBehindChunk = (folder / "deep-behind-chunk.png").string();
    constexpr uint32_t kWide = 100'000'000;
    // An ancillary chunk whose CRC is wrong: a reader that skips it finds the header after it.
    const std::string damagedChunk("\0\0\0\1tEXtk\0\0\0\0", 13);
    if (!writeStripedPng(png, 10000) || !writeGradientJpeg(jpeg, 10000, 10000) || !writeGradientJpeg(photo, 8000, 8000)
        || !writeGradientJpeg(progressive, 8000, 8000, Scans::Progressive)
        || !writeGradientJpeg(progressive24, 6000, 4000, Scans::Progressive)
        || !writeManyScanJpeg(scansArithmetic, 6400, 704, true) || !writeManyScanJpeg(scansHuffman, 6400, 704, false)
        || !writeManyScanJpeg(scansWithin, 6400, 16, true)
        || !zero_png::write(wideRgba, kWide, 1, 16, PNG_COLOR_TYPE_RGBA, 4)
        || !zero_png::write(wideGrey, kWide, 1, 8, PNG_COLOR_TYPE_GRAY, 1)
        || !zero_png::write(deepBehindChunk, 65535, 1525, 16, PNG_COLOR_TYPE_RGBA, 4, damagedChunk)) {
        std::fprintf(stderr, "decode_bench: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    std::printf("decode_bench: files");
    for (const std::string& file :
         {png, jpeg, photo, progressive, progressive24, scansArithmetic, scansHuffman, scansWithin, wideRgba, wideGrey,
          deepBehindChunk})
        std::printf(" %ju", std::uintmax_t(std::filesystem::file_size(file)));
    std::printf(" bytes; this process %.0f MB before each case\n", peakMegabytes());
    std::printf("%-34s %10s %10s %12s\n", "case", "ms", "CPU ms", "peak RSS MB");
    measure("10000^2 1-bit PNG, whole + scale", [&] { return intake(png, false); });
    measure("10000^2 1-bit PNG, reduced + scale", [&] { return intake(png, true); });
    measure("10000^2 JPEG, whole + scale", [&] { return intake(jpeg, false); });
    measure("10000^2 JPEG, reduced + scale", [&] { return intake(jpeg, true); });
    // "(failed)" is the refusal: its coefficients need more than the decoder's limit.
    measure("8000^2 progressive JPEG, reduced", [&] { return intake(progressive, true); });
    measure("24 MP progressive JPEG, reduced", [&] { return intake(progressive24, true); });
    measure("8000^2 JPEG thumbnail, whole", [&] { return wholeThumbnail(photo); });
    measure("8000^2 JPEG thumbnail, reduced", [&] { return bool(makeThumbnail(photo, kThumbnailPixels)); });
    // Hostile files: each must be read or refused ("(failed)") quickly and small.
    measure("704-scan JPEG, arithmetic, reduced", [&] { return intake(scansArithmetic, true); });
    measure("704-scan JPEG, Huffman, reduced", [&] { return intake(scansHuffman, true); });
    measure("16-scan JPEG, within the budget", [&] { return intake(scansWithin, true); });
    measure("1e8 x 1 16-bit RGBA PNG, reduced", [&] { return intake(wideRgba, true); });
    measure("1e8 x 1 8-bit grey PNG, reduced", [&] { return intake(wideGrey, true); });
    measure("65535x1525 PNG after a bad chunk", [&] { return bool(makeThumbnail(deepBehindChunk, kThumbnailPixels)); });
    std::filesystem::remove_all(folder);
    return 0;
}
