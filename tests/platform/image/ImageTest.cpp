/*
 * Exercises Image end to end: decoding PNG and JPEG bytes into a few canonical pixel layouts,
 * shrinking decodes steered by a DecodeTarget, refusing damaged, oversized or over-budget input
 * with one log line, encoding and saving files, and building images from raw pixel buffers. Files
 * are built by the fixtures helpers or by encoding an Image made with rgbaImage, then read back
 * through Image::imageWithData or Image::imageWithContentsOfFile. CaptureLog is opened wherever a
 * failure is expected, so that its log lines can be counted or searched and an optional error
 * string compared with the message the user would see.
 */
#include "AllocationCounter.h"
#include "FileSizeLimit.h"
#include "GuardedBytes.h"
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include <jpeglib.h>

using fixtures::Bytes;

namespace {

// Builds an 8-bit-per-component RGBA image whose rows are packed at width * 4 bytes; the size_t
// cast keeps that product from overflowing int for the very wide pictures used below.
LMRef<Image> rgbaImage(int width, int height, std::vector<uint8_t> pixels,
                       ImageAlphaInfo alpha = kImageAlphaPremultipliedLast)
{
    return Image::imageWithPixels(width, height, 8, 32, size_t(width) * 4, ColorModel::RGB, alpha, std::move(pixels));
}

// One PNG colour type with the layout the decoder must turn it into and the first two pixels it
// must produce, both read back as premultiplied RGBA.
struct PngCase {
    const char* name;
    Bytes png;
    ColorModel model;
    ImageAlphaInfo alpha;
    int bitsPerPixel;
    PixelRGBA first;   // pixel (0, 0)
    PixelRGBA second;  // pixel (1, 0)
};

TEST(ImageDecode, PngLayoutsBecomeTheCanonicalForms)
{
    const Bytes palette{255, 0, 0, 0, 255, 0};
    // Worked values: grey 200 at alpha 100 premultiplies to 200 * 100 / 255 = 78.4, so 78; RGBA
    // 200, 100 at alpha 51 gives 40, 20; the palette's green at tRNS alpha 128 gives 128; 16-bit
    // 0x8080 and 0x1234 keep their high bytes, 128 and 18; 1-bit 0x40 sets only the second pixel,
    // which scales to 255; the grey key 9 makes the first pixel fully transparent.
    const PngCase cases[] = {
        {"palette", fixtures::makePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", palette}}), ColorModel::RGB,
         kImageAlphaNoneSkipLast, 32, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"palette with transparency", fixtures::makePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", palette}, {"tRNS", {255, 128}}}),
         ColorModel::RGB, kImageAlphaPremultipliedLast, 32, {255, 0, 0, 255}, {0, 128, 0, 128}},
        {"grey", fixtures::makePng(2, 1, 8, 0, {{7, 200}}), ColorModel::Grey, kImageAlphaNone, 8, {7, 7, 7, 255},
         {200, 200, 200, 255}},
        {"1-bit grey", fixtures::makePng(2, 1, 1, 0, {{0x40}}), ColorModel::Grey, kImageAlphaNone, 8, {0, 0, 0, 255},
         {255, 255, 255, 255}},
        {"grey with alpha", fixtures::makePng(2, 1, 8, 4, {{200, 100, 50, 255}}), ColorModel::RGB,
         kImageAlphaPremultipliedLast, 32, {78, 78, 78, 100}, {50, 50, 50, 255}},
        {"grey with a transparent key", fixtures::makePng(2, 1, 8, 0, {{9, 10}}, {{"tRNS", {0, 9}}}), ColorModel::RGB,
         kImageAlphaPremultipliedLast, 32, {0, 0, 0, 0}, {10, 10, 10, 255}},
        {"16-bit RGB", fixtures::makePng(2, 1, 16, 2, {{0xFF, 0xFF, 0x80, 0x80, 0, 0, 0, 0, 0x12, 0x34, 0xFF, 0xFF}}),
         ColorModel::RGB, kImageAlphaNoneSkipLast, 32, {255, 128, 0, 255}, {0, 18, 255, 255}},
        {"RGBA", fixtures::makePng(2, 1, 8, 6, {{255, 255, 255, 0, 200, 100, 0, 51}}), ColorModel::RGB,
         kImageAlphaPremultipliedLast, 32, {0, 0, 0, 0}, {40, 20, 0, 51}},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        LMRef<Image> image = Image::imageWithData(c.png);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 2);
        EXPECT_EQ(image->pixelHeight(), 1);
        EXPECT_EQ(image->colorModel(), c.model);
        EXPECT_EQ(image->alphaInfo(), c.alpha);
        EXPECT_EQ(image->bitsPerPixel(), c.bitsPerPixel);
        // Rows are expected tightly packed: two pixels at 32 bits give 8 bytes, at 8 bits 2 bytes.
        EXPECT_EQ(image->bytesPerRow(), size_t(2 * c.bitsPerPixel / 8));
        EXPECT_EQ(image->pixelAt(0, 0), c.first);
        EXPECT_EQ(image->pixelAt(1, 0), c.second);
    }
}

// A two-row grey picture must keep file order in memory, the first row stored first.
TEST(ImageDecode, RowZeroIsTheTopRow)
{
    LMRef<Image> image = Image::imageWithData(fixtures::makePng(1, 2, 8, 0, {{10}, {20}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bytes()[0], 10);
    EXPECT_EQ(image->bytes()[1], 20);
}

TEST(ImageDecode, InterlacedPassesAndSplitImageDataLandInPlace)
{
    // 3 x 3 grey, pixel (x, y) = 10 y + x. Adam7 sends (0, 0); (2, 0); (0, 2) and (2, 2); (1, 0),
    // then (1, 2); then row 1 whole.
    const std::vector<Bytes> passRows{{0}, {2}, {20, 22}, {1}, {21}, {10, 11, 12}};
    const std::vector<Bytes> rows{{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    // Checks every pixel of a whole 3 x 3 decode against 10 y + x, so any pass written to the
    // wrong row or column shows up.
    const auto expectWhole = [](const LMRef<Image>& image) {
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixelWidth(), 3);
        ASSERT_EQ(image->pixelHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image->pixelAt(x, y).r, 10 * y + x) << x << ", " << y;
    };
    // The interlaced file is decoded whole and then with two targets, since the reduced path
    // handles the passes as they arrive.
    const Bytes interlaced = fixtures::makePng(3, 3, 8, 0, passRows, {}, {.interlaced = true});
    expectWhole(Image::imageWithData(interlaced));
    // A shrink by 2 would keep more sums than the whole picture has bytes: it comes whole.
    expectWhole(Image::imageWithData(interlaced.data(), interlaced.size(), DecodeTarget{2, 0}));
    // A shrink by exactly 3 is the least one an interlaced file takes: one pixel, the mean of all nine.
    LMRef<Image> third = Image::imageWithData(interlaced.data(), interlaced.size(), DecodeTarget{1, 0});
    ASSERT_TRUE(third);
    ASSERT_EQ(third->pixelWidth(), 1);
    ASSERT_EQ(third->pixelHeight(), 1);
    EXPECT_EQ(third->pixelAt(0, 0).r, 11);  // (0 + 1 + 2 + 10 + 11 + 12 + 20 + 21 + 22) / 9
    // 6 x 1, pixel x = 10 x, shrunk by 5 as its passes arrive: (0, 0); (4, 0); (2, 0); 1, 3, 5.
    const Bytes wide = fixtures::makePng(6, 1, 8, 0, {{0}, {40}, {20}, {10, 30, 50}}, {}, {.interlaced = true});
    // With 6 columns and a shrink of 5 the width is 6 / 5 rounded up, 2, and the second block
    // holds column 5 alone.
    LMRef<Image> shrunk = Image::imageWithData(wide.data(), wide.size(), DecodeTarget{2, 0});
    ASSERT_TRUE(shrunk);
    ASSERT_EQ(shrunk->pixelWidth(), 2);
    EXPECT_EQ(shrunk->pixelAt(0, 0).r, 20);  // (0 + 10 + 20 + 30 + 40) / 5
    EXPECT_EQ(shrunk->pixelAt(1, 0).r, 50);

    // The zlib stream cut inside its stored block, so that each half holds part of the rows.
    const Bytes split = fixtures::makePng(3, 3, 8, 0, rows, {}, {.splitAt = 9});
    expectWhole(Image::imageWithData(split));
    // A target of 2 on a 3 x 3 picture shrinks by 2, leaving ceil(3 / 2) = 2 columns; the first
    // block averages the top-left 2 x 2 pixels, 22 / 4 = 5.5, rounded to 6.
    LMRef<Image> reduced = Image::imageWithData(split.data(), split.size(), DecodeTarget{2, 0});
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->pixelWidth(), 2);
    EXPECT_EQ(reduced->pixelAt(0, 0).r, 6);  // (0 + 1 + 10 + 11) / 4, rounded

    // A tEXt chunk placed between the two halves of the image data must be refused rather than
    // skipped.
    const Bytes interrupted = fixtures::makePng(3, 3, 8, 0, rows, {}, {.splitAt = 9, .between = {{"tEXt", {'a', 0}}}});
    // Both the whole decode and the shrinking decode must refuse it with the same message.
    for (const DecodeTarget target : {DecodeTarget{}, DecodeTarget{2, 0}}) {
        std::string error;
        CaptureLog log;
        EXPECT_FALSE(Image::imageWithData(interrupted.data(), interrupted.size(), target, &error));
        EXPECT_EQ(error, "the image data is split");
    }
}

TEST(ImageDecode, JpegColourAndGreyWithExifOrientation)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 8; ++i)
        pixels.insert(pixels.end(), {200, 40, 40, 255});
    LMRef<Image> colour = rgbaImage(16, 8, pixels, kImageAlphaNoneSkipLast);
    // Quality 1.0 keeps the colour close enough for the tolerance of 4 below.
    const Bytes jpeg = colour->jpegRepresentation(1.0);

    LMRef<Image> plain = Image::imageWithData(jpeg);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->colorModel(), ColorModel::RGB);
    EXPECT_EQ(plain->alphaInfo(), kImageAlphaNoneSkipLast);
    EXPECT_EQ(plain->orientation(), kImageOrientationUp);
    const PixelRGBA p = plain->pixelAt(5, 5);
    EXPECT_NEAR(p.r, 200, 4);
    EXPECT_NEAR(p.g, 40, 4);
    EXPECT_EQ(p.a, 255);

    // The second argument is a scale of 2, so the 16 x 8 pixels span 8 x 4 points before the
    // sideways orientation swaps them.
    LMRef<Image> turned = Image::imageWithData(fixtures::withExifOrientation(jpeg, 6), 2);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->orientation(), kImageOrientationRight);
    EXPECT_EQ(turned->pixelWidth(), 16);
    EXPECT_EQ(turned->size(), SizeMake(4, 8));  // points, swapped for a sideways picture
    LMRef<Image> down = Image::imageWithData(fixtures::withExifOrientation(jpeg, 3));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->orientation(), kImageOrientationDown);

    // A flat grey JPEG must come back as one channel; with rows 8 bytes wide, bytes()[9] is pixel
    // (1, 1).
    LMRef<Image> grey = Image::imageWithData(
        Image::imageWithPixels(8, 8, 8, 8, 8, ColorModel::Grey, kImageAlphaNone, Bytes(64, 90))->jpegRepresentation(0.9));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->colorModel(), ColorModel::Grey);
    EXPECT_EQ(grey->bitsPerPixel(), 8);
    EXPECT_NEAR(grey->bytes()[9], 90, 2);
}

TEST(ImageDecode, OnlyTheFirstExifSegmentIsKept)
{
    // Starts from a plain JPEG and stacks 200 Exif segments with orientation 3 and then one with
    // 6; the decode must report Right, so the segment carrying 6 is the one it keeps.
    const Bytes jpeg = rgbaImage(16, 8, Bytes(16 * 8 * 4, 90), kImageAlphaNoneSkipLast)->jpegRepresentation(0.5);
    Bytes many = jpeg;
    for (int i = 0; i < 200; ++i)
        many = fixtures::withExifOrientation(many, 3);
    many = fixtures::withExifOrientation(many, 6);
    const Bytes xmp{0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', 0};  // an APP1 segment that is no Exif block
    // Offset 2 is just past the JPEG start marker, so this APP1 segment without an Exif block
    // comes before all the others and must be passed over.
    many.insert(many.begin() + 2, xmp.begin(), xmp.end());
    // Counts the allocations made while decoding and requires orientation Right; equal counts for
    // the many-segment file and the single-segment file show that nothing is stored for the extra
    // segments.
    const auto allocationsOfDecoding = [](const Bytes& bytes) {
        AllocationCounter::start();
        LMRef<Image> image = Image::imageWithData(bytes);
        const uint64_t allocations = AllocationCounter::stop();
        EXPECT_TRUE(image);
        EXPECT_EQ(image ? image->orientation() : kImageOrientationUp, kImageOrientationRight);
        return allocations;
    };
    EXPECT_EQ(allocationsOfDecoding(many), allocationsOfDecoding(fixtures::withExifOrientation(jpeg, 6)))
        << "the later segments were kept";
}

TEST(ImageDecode, ExifOrientationNumbering)
{
    const ImageOrientation expected[] = {kImageOrientationUp, kImageOrientationUp, kImageOrientationUpMirrored,
                                         kImageOrientationDown, kImageOrientationDownMirrored,
                                         kImageOrientationLeftMirrored, kImageOrientationRight,
                                         kImageOrientationRightMirrored, kImageOrientationLeft, kImageOrientationUp};
    // Exif values 1 to 8 map to the eight orientations in order, and 0 and 9 fall outside that
    // range and must give Up.
    for (int exif = 0; exif <= 9; ++exif)
        EXPECT_EQ(imageOrientationFromExif(exif), expected[exif]) << exif;
}

TEST(ImageDecode, DamagedInputAnswersNullWithOneLogLine)
{
    // A 4 x 4 RGB picture: each row is 4 pixels of 3 bytes.
    const Bytes png = fixtures::makePng(4, 4, 8, 2, std::vector<Bytes>(4, Bytes(12, 77)));
    Bytes badCrc = png;
    badCrc[png.size() - 20] ^= 0xFF;  // inside IDAT
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 % 251);
    const Bytes jpeg = rgbaImage(64, 64, pixels, kImageAlphaNoneSkipLast)->jpegRepresentation(0.8);
    Bytes jpegMarkers = jpeg;  // scan data overwritten by marker bytes
    // Fills the second half of the scan with 0xFF but leaves the final two bytes, so the file
    // still ends as it did.
    std::fill(jpegMarkers.begin() + long(jpeg.size() / 2), jpegMarkers.end() - 2, 0xFF);

    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"not an image", Bytes(100, 'x')},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8)},
        {"PNG cut in its data", Bytes(png.begin(), png.end() - 30)},
        {"PNG with a bad checksum", badCrc},
        {"PNG without image data", fixtures::makePng(4, 4, 8, 2, {})},
        {"PNG with a palette index but no palette", fixtures::makePng(2, 1, 8, 3, {{0, 1}})},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))},
        {"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + 3)},
        {"JPEG with damaged scan data", jpegMarkers},
        {"JPEG with junk before a restart marker", fixtures::makeFlatGreyJpeg(16, 8, Bytes(16, 0x12))},
    };
    // Files that resemble the refused ones but must still open: junk after the last row, between
    // header segments, or as padding before a progressive file's end marker.
    ASSERT_TRUE(Image::imageWithData(fixtures::makeFlatGreyJpeg(16, 8)));
    EXPECT_TRUE(Image::imageWithData(fixtures::makeFlatGreyJpeg(8, 8, Bytes(16, 0x12)))) << "junk after the last row";
    Bytes headerJunk = fixtures::makeFlatGreyJpeg(16, 8);
    headerJunk.insert(headerJunk.begin() + 71, 3, 0);  // after the quantisation table's segment
    EXPECT_TRUE(Image::imageWithData(headerJunk)) << "junk between the header's segments";
    ASSERT_TRUE(Image::imageWithData(fixtures::makeFlatGreyProgressiveJpeg(24, 16)));
    EXPECT_TRUE(Image::imageWithData(fixtures::makeFlatGreyProgressiveJpeg(24, 16, Bytes(16, 0))))
        << "padding before the end marker of a progressive file";
    // Each damaged file must give null and log exactly one line, not one per libpng or libjpeg
    // warning.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CaptureLog log;
        EXPECT_FALSE(Image::imageWithData(bytes));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(ImageDecode, PicturesAboveTheCapAreRefused)
{
    // 20000 x 5001 is 100 020 000 pixels and 10001 x 10000 is 100 010 000, both just over the cap;
    // the third case is refused for its width alone, even though the target would shrink it.
    const std::pair<Bytes, const char*> cases[] = {
        {fixtures::makePng(20000, 5001, 8, 0, {}, {{"IDAT", {0x78, 0x01}}}), "exceed the limit of 100000000"},
        {fixtures::withJpegSize(rgbaImage(8, 8, Bytes(256, 255))->jpegRepresentation(0.5), 10001, 10000),
         "exceed the limit of 100000000"},
        // Even a shrinking decode keeps whole rows; this one would be 512 KiB wide.
        {fixtures::makePng(65536, 1, 8, 6, {}, {{"IDAT", {0x78, 0x01}}}), "65536 pixels wide exceed the limit of 65535"},
    };
    for (const auto& [bytes, reason] : cases) {
        CaptureLog log;
        EXPECT_FALSE(Image::imageWithData(bytes.data(), bytes.size(), DecodeTarget{640, 0}));
        EXPECT_TRUE(log.contains(reason)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // The widest accepted picture, 65535 pixels of 16-bit RGBA, so each row is 65535 * 8 = 524 280
    // bytes.
    const Bytes widest = fixtures::makePng(65535, 1, 16, 6, {Bytes(65535 * 8, 0)});
    LMRef<Image> reduced = Image::imageWithData(widest.data(), widest.size(), DecodeTarget{640, 0});
    ASSERT_TRUE(reduced);
    // 65535 / 102 rounds up to 643, while a shrink of 103 would give 637, under the 640 target.
    EXPECT_EQ(reduced->pixelWidth(), 643);  // shrunk by 102, the most that keeps 640
}

// Checks the header's pixel count against what the file's size could hold, so the failure comes
// before any pixel buffer is allocated.
TEST(ImageDecode, PicturesTheFileCannotHoldAreRefusedBeforeAnyPixelIsMade)
{
    // Headers claiming 58.7 and 81 million pixels on a few hundred bytes: the JPEG holds at most
    // 8192 pixels per byte, deflate at most 1032 bytes of rows per byte.
    const Bytes jpeg = fixtures::withJpegSize(rgbaImage(8, 8, Bytes(256, 255))->jpegRepresentation(0.5), 32784, 1792);
    const Bytes png = fixtures::makePng(9000, 9000, 8, 6, {Bytes(4, 0)});
    // 32784 x 1792 is 58 748 928 pixels and 9000 x 9000 is 81 000 000; both come from files of a
    // few hundred bytes.
    for (const Bytes& bytes : {jpeg, png}) {
        CaptureLog log;
        EXPECT_FALSE(Image::imageWithData(bytes));
        EXPECT_TRUE(log.contains("pixels cannot come from " + std::to_string(bytes.size()) + " bytes"))
            << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

TEST(ImageDecode, MultiScanPicturesAboveTheirLimitsAreRefusedFromTheirHeader)
{
    struct Case {
        const char* name;
        Bytes jpeg;
        const char* error;  // empty: the picture opens
    };
    // Decoding all of it would take long: past its header, the limits are met.
    const Bytes exactly80MiB = fixtures::makeFlatGreyProgressiveJpeg(8192, 5120);
    // The truncated 80 MiB file passes the memory check and fails only when libjpeg runs out of
    // data, which shows that a picture exactly at the limit is allowed; the baseline file of the
    // same size needs no coefficient buffer and opens.
    const Case cases[] = {
        // 875 x 875 blocks of 64 two-byte coefficients: 98 000 000 bytes, 93.5 MiB.
        {"progressive, 94 MiB", fixtures::makeFlatGreyProgressiveJpeg(7000, 7000),
         "7000 x 7000 pixels in several scans need 94 MiB, more than the limit of 80 MiB"},
        {"baseline of the same size", fixtures::makeFlatGreyJpeg(7000, 7000), ""},
        // 1024 x 640 blocks: 83 886 080 bytes, exactly 80 MiB.
        {"progressive, 80 MiB", Bytes(exactly80MiB.begin(), exactly80MiB.begin() + 8192), "Premature end of JPEG file"},
        // 512 x 512 blocks in 64 scans: 16 777 216 block decodes, 16 passes over 80 MiB's blocks allowed.
        {"64 scans of 4096 x 4096", fixtures::makeFlatGreyProgressiveJpeg(4096, 4096, {}, 63),
         "4096 x 4096 pixels in 64 scans need 16777216 block decodes, more than the limit of 10485760"},
        {"10 scans", fixtures::makeFlatGreyProgressiveJpeg(64, 64, {}, 9), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        CaptureLog log;
        LMRef<Image> image = Image::imageWithData(c.jpeg.data(), c.jpeg.size(), DecodeTarget{640, 0}, &error);
        EXPECT_EQ(error, c.error);
        // An image must come back exactly when no error is reported.
        EXPECT_EQ(bool(image), error.empty());
    }
}

// A flat 16 x 16 colour picture as a progressive JPEG (YCbCr, 4:2:0) in 190 scans: the DC
// coefficients of all three components in one, then every AC coefficient of every component alone.
Bytes colourProgressiveJpeg()
{
    // The libjpeg standard error manager is enough here: the flat picture it encodes is not
    // expected to fail.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer with malloc and sets encoded and size when
    // compression finishes, so the buffer is freed with std::free below.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &encoded, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set first; the default
    // YCbCr output uses 4:2:0 chroma.
    jpeg_set_defaults(&info);
    // The DC scan names all three components together; each later scan names a single component
    // and one AC coefficient k, with no successive approximation, giving 1 + 3 * 63 = 190 scans.
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int component = 0; component < 3; ++component) {
        for (int k = 1; k <= 63; ++k)
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
    }
    // scan_info points into the vector, which must stay alive until jpeg_finish_compress.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(16 * 3);
    for (size_t i = 0; i < row.size(); i += 3)
        row[i] = 200, row[i + 1] = 40, row[i + 2] = 90;
    // The same single row is written until libjpeg's next_scanline reaches the height, so all 16
    // rows have the same colour.
    for (JSAMPROW rows = row.data(); info.next_scanline < info.image_height;)
        jpeg_write_scanlines(&info, &rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(encoded, encoded + size);
    std::free(encoded);
    return bytes;
}

// The colour file must open at its own 16 x 16 before its header is rewritten to larger sizes, so
// that any refusal comes from the budget.
TEST(ImageDecode, TheScanBudgetCountsEveryComponentThatAColourScanNames)
{
    const Bytes jpeg = colourProgressiveJpeg();
    LMRef<Image> small = Image::imageWithData(jpeg);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->colorModel(), ColorModel::RGB);
    struct Case {
        uint16_t width, height;
        const char* error;  // about the budget, or "" when the header passes it
    };
    // Luma blocks Y, and Y / 4 of each chroma component: the first scan decodes 1.5 Y blocks, the
    // 63 AC scans of each component 63 Y and 2 x 63 Y / 4, so 96 Y in all, against 10 485 760.
    const Case cases[] = {
        // Y = 512 x 256 = 131 072: 12 582 912 block decodes.
        {4096, 2048, "4096 x 2048 pixels in 190 scans need 12582912 block decodes, more than the limit of 10485760"},
        // Y = 512 x 212 = 108 544: 10 420 224; the file's 16 x 16 pictures' data then runs short.
        {4096, 1696, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Only the header's dimensions change; the scan data still describes a 16 x 16 picture.
        const Bytes large = fixtures::withJpegSize(jpeg, c.width, c.height);
        std::string error;
        CaptureLog log;
        EXPECT_FALSE(Image::imageWithData(large.data(), large.size(), DecodeTarget{640, 0}, &error));
        // Under the budget the decode still fails because the data runs short, so only the absence
        // of a budget message is checked.
        if (*c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.find("block decodes"), std::string::npos) << error;
    }
}

TEST(ImageDecode, AProgressiveFileCutInItsLastScanHeaderIsNotReadPastItsEnd)
{
    for (const Bytes& jpeg : {colourProgressiveJpeg(), fixtures::makeFlatGreyProgressiveJpeg(24, 16, {}, 9)}) {
        size_t lastScan = 0;
        // Keeps the position of the last start-of-scan marker, 0xFF 0xDA, in the file.
        for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
                lastScan = i;
        }
        ASSERT_GT(lastScan, 0u);
        // Ends 6 bytes after the marker, 2 short of the scan's header; unreadable memory follows.
        const GuardedBytes cut(Bytes(jpeg.begin(), jpeg.begin() + long(lastScan + 2 + 6)));
        CaptureLog log;
        // The cut file must be refused with a single log line and no read past its last byte.
        EXPECT_FALSE(Image::imageWithData(cut.data(), cut.size(), DecodeTarget{640, 0}));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Every refusal names its file, escaped, with the reason: twelve refused files give twelve lines
// a user can tell apart.
TEST(ImageDecode, FileNamesAreLoggedWithoutControlCharacters)
{
    TempFolder folder;
    // The name holds an escape sequence and a newline followed by text that looks like a second
    // log line.
    const std::string name = "red\x1b[31m\nImage: forged.jpg";
    folder.write(name, "no picture");
    folder.write("damaged " + name, "\x89PNG\r\n\x1a\n no header");
    // Never written, so every load of it fails on reading.
    const std::string missing = folder.file("missing" + name);
    const std::string damaged = folder.file("damaged " + name);
    const struct {
        const char* what;
        std::function<LMRef<Image>()> decode;
        std::string line;
    } cases[] = {
        {"missing", [&] { return Image::imageWithContentsOfFile(missing); }, "Image: cannot read "},
        {"missing, reduced", [&] { return Image::imageWithContentsOfFile(missing, DecodeTarget{640, 0}); },
         "Image: cannot read "},
        {"no picture", [&] { return Image::imageWithContentsOfFile(folder.file(name), DecodeTarget{640, 0}); },
         "Image: "},
        {"damaged", [&] { return Image::imageWithContentsOfFile(damaged); }, "Image: cannot decode "},
        {"damaged, reduced", [&] { return Image::imageWithContentsOfFile(damaged, DecodeTarget{640, 0}); },
         "Image: cannot decode "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureLog log;
        EXPECT_FALSE(c.decode());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.line), std::string::npos) << log.lines()[0];
        // The escape character and the newline each appear as a space, so the name stays on one
        // line and cannot start a forged entry.
        EXPECT_NE(log.lines()[0].find("red [31m Image: forged.jpg"), std::string::npos) << log.lines()[0];
    }
}

// Bytes this process has read through system calls so far.
uint64_t bytesReadByProcess()
{
    // Linux only: /proc/self/io lists pairs of a key such as "rchar:" and a count; rchar counts
    // the bytes read through read system calls, including those served from the page cache.
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        uint64_t value = 0;
        io >> value;
        // Every key is followed by its value, so the loop reads pairs until this key turns up; 0
        // is returned if it never does.
        if (key == "rchar:")
            return value;
    }
    return 0;
}

TEST(ImageReducedDecode, AFileThatIsNoPictureIsRefusedAfterItsFirstBytes)
{
    TempFolder folder;
    // The file is made 64 MiB of zeros by resizing it, so it has no PNG or JPEG signature.
    folder.write("large.jpg", "");
    std::filesystem::resize_file(folder.file("large.jpg"), 64u << 20);  // zeros: no signature
    struct Loader {
        const char* what;
        std::function<bool(std::string& error)> load;
        const char* error;  // what the user is told
    };
    // The whole loader passes no error string, so its error must stay empty; the reduced loader
    // must report the reason.
    const Loader loaders[] = {
        {"whole", [&](std::string&) { return bool(Image::imageWithContentsOfFile(folder.file("large.jpg"))); }, ""},
        {"reduced",
         [&](std::string& error) {
             return bool(Image::imageWithContentsOfFile(folder.file("large.jpg"), DecodeTarget{0, 64}, &error));
         },
         "not a PNG or JPEG picture"},
    };
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.what);
        CaptureLog log;
        std::string error;
        const uint64_t before = bytesReadByProcess();
        EXPECT_FALSE(loader.load(error));
        // Both paths must give up after the first bytes: reading less than 1 MiB of a 64 MiB file
        // shows that it was not read to its end.
        EXPECT_LT(bytesReadByProcess() - before, 1u << 20) << "the whole file was read";
        EXPECT_EQ(error, loader.error);
        EXPECT_TRUE(log.contains("large.jpg is not a PNG or JPEG picture"));
    }
}

// The expected sizes of a reduced decode of a width x height picture; judged from the cases below,
// the first DecodeTarget field bounds the long side and the second the short side.
struct ReducedSizeCase {
    int width, height;
    DecodeTarget target;
    int jpegWidth, jpegHeight;  // the DCT shrinks by 1/2, 1/4 or 1/8 only
    int pngWidth, pngHeight;    // any whole factor
};

TEST(ImageReducedDecode, TheSmallestSizeThatKeepsTheTargetIsDecoded)
{
    // Worked cases: 1278 halved is 639, under 640, so it stays whole; 5121 / 8 rounds up to 641;
    // for 8 x 7000 the JPEG stops at 1/8, giving 875, while PNG shrinks by 10 to 700, since 11
    // would give 637; the {0, 16} target keeps a short side of 48 at 24 by halving for JPEG and at
    // 16 by dividing by 3 for PNG, which makes 64 / 3 round up to 22.
    const ReducedSizeCase cases[] = {
        {1278, 8, {640, 0}, 1278, 8, 1278, 8},      // not larger than needed: full size
        {1279, 8, {640, 0}, 640, 4, 640, 4},        // half of 1279 is 640 once rounded up
        {1280, 8, {640, 0}, 640, 4, 640, 4},        // exactly twice
        {2560, 16, {640, 0}, 640, 4, 640, 4},       // four times
        {5121, 16, {640, 0}, 641, 2, 641, 2},       // eight times, sides rounded up
        {8, 7000, {640, 0}, 1, 875, 1, 700},        // 1/8 is the DCT's limit; PNG goes to 10
        {64, 48, {0, 16}, 32, 24, 22, 16},          // a thumbnail's short side
        {600, 400, {}, 600, 400, 600, 400},         // no target: full size
    };
    for (const ReducedSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A white opaque picture, so a reduced pixel must stay exactly white whatever the block
        // size.
        LMRef<Image> source = rgbaImage(c.width, c.height, Bytes(size_t(c.width) * size_t(c.height) * 4, 255),
                                        kImageAlphaNoneSkipLast);
        const Bytes jpeg = source->jpegRepresentation(0.5), png = source->pngRepresentation();
        LMRef<Image> fromJpeg = Image::imageWithData(jpeg.data(), jpeg.size(), c.target);
        LMRef<Image> fromPng = Image::imageWithData(png.data(), png.size(), c.target);
        ASSERT_TRUE(fromJpeg && fromPng);
        EXPECT_EQ(fromJpeg->pixelWidth(), c.jpegWidth);
        EXPECT_EQ(fromJpeg->pixelHeight(), c.jpegHeight);
        EXPECT_EQ(fromPng->pixelWidth(), c.pngWidth);
        EXPECT_EQ(fromPng->pixelHeight(), c.pngHeight);
        EXPECT_EQ(fromPng->pixelAt(0, 0), (PixelRGBA{255, 255, 255, 255}));
    }
}

TEST(ImageReducedDecode, PngPixelsAreTheMeanOfTheirPremultipliedBlock)
{
    // 5 x 3 RGBA shrunk by 2: blocks of 2 x 2, the right column and bottom row of blocks smaller.
    const Bytes opaqueRed{255, 0, 0, 255}, clearBlue{0, 0, 255, 0}, grey{100, 100, 100, 255}, white{255, 255, 255, 255};
    auto row = [](std::initializer_list<Bytes> pixels) {
        Bytes out;
        for (const Bytes& pixel : pixels)
            out.insert(out.end(), pixel.begin(), pixel.end());
        return out;
    };
    const Bytes png = fixtures::makePng(5, 3, 8, 6,
                                        {row({opaqueRed, clearBlue, grey, grey, white}),
                                         row({opaqueRed, clearBlue, grey, white, white}),
                                         row({grey, white, grey, grey, grey})});
    LMRef<Image> image = Image::imageWithData(png.data(), png.size(), DecodeTarget{3, 0});
    ASSERT_TRUE(image);
    // A target of 3 on 5 columns shrinks by 2, to ceil(5 / 2) = 3, as a shrink of 3 would give 2;
    // the 3 rows become 2.
    ASSERT_EQ(image->pixelWidth(), 3);
    ASSERT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->alphaInfo(), kImageAlphaPremultipliedLast);
    EXPECT_EQ(image->pixelAt(0, 0), (PixelRGBA{128, 0, 0, 128}));    // (255 + 0 + 255 + 0) / 4, blue lends nothing
    EXPECT_EQ(image->pixelAt(1, 0), (PixelRGBA{139, 139, 139, 255})); // (3 * 100 + 255) / 4, rounded
    EXPECT_EQ(image->pixelAt(2, 0), (PixelRGBA{255, 255, 255, 255})); // a block one column wide
    EXPECT_EQ(image->pixelAt(0, 1), (PixelRGBA{178, 178, 178, 255})); // a block one row high: (100 + 255) / 2
    EXPECT_EQ(image->pixelAt(2, 1), (PixelRGBA{100, 100, 100, 255})); // the corner's single pixel
}

TEST(ImageReducedDecode, OrientationAndTheCapHold)
{
    LMRef<Image> source = rgbaImage(2048, 8, Bytes(2048 * 8 * 4, 90), kImageAlphaNoneSkipLast);
    const Bytes turned = fixtures::withExifOrientation(source->jpegRepresentation(0.5), 6);
    LMRef<Image> image = Image::imageWithData(turned.data(), turned.size(), DecodeTarget{640, 0});
    ASSERT_TRUE(image);
    // 2048 / 2 = 1024 is the smallest DCT size that keeps 640; a quarter would give 512.
    EXPECT_EQ(image->pixelWidth(), 1024);
    EXPECT_EQ(image->orientation(), kImageOrientationRight);

    std::string error;
    const Bytes bomb = fixtures::withJpegSize(rgbaImage(8, 8, Bytes(256, 255))->jpegRepresentation(0.5), 10001, 10000);
    CaptureLog log;
    EXPECT_FALSE(Image::imageWithData(bomb.data(), bomb.size(), DecodeTarget{640, 0}, &error));
    // A reduced decode is held to the same pixel cap as a whole one.
    EXPECT_EQ(error, "10001 x 10000 pixels exceed the limit of 100000000");
}

TEST(ImageEncode, PngRoundTripsKeepPixelsAndAlpha)
{
    // Premultiplied pixels, one fully clear and one half clear, must come back unchanged.
    LMRef<Image> source = rgbaImage(2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 64, 32, 0, 128, 10, 20, 30, 255});
    LMRef<Image> decoded = Image::imageWithData(source->pngRepresentation());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->alphaInfo(), kImageAlphaPremultipliedLast);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(decoded->pixelAt(i % 2, i / 2), source->pixelAt(i % 2, i / 2)) << i;

    LMRef<Image> opaque = rgbaImage(1, 1, {1, 2, 3, 0}, kImageAlphaNoneSkipLast);  // skip byte ignored
    LMRef<Image> opaqueBack = Image::imageWithData(opaque->pngRepresentation());
    ASSERT_TRUE(opaqueBack);
    EXPECT_EQ(opaqueBack->alphaInfo(), kImageAlphaNoneSkipLast);
    EXPECT_EQ(opaqueBack->pixelAt(0, 0), (PixelRGBA{1, 2, 3, 255}));

    // A grey buffer of 3 pixels with rows of 3 bytes must round-trip as grey with its values
    // intact.
    LMRef<Image> grey = Image::imageWithPixels(3, 1, 8, 8, 3, ColorModel::Grey, kImageAlphaNone, {0, 128, 255});
    LMRef<Image> greyBack = Image::imageWithData(grey->pngRepresentation());
    ASSERT_TRUE(greyBack);
    EXPECT_EQ(greyBack->colorModel(), ColorModel::Grey);
    EXPECT_EQ(Bytes(greyBack->bytes(), greyBack->bytes() + 3), (Bytes{0, 128, 255}));
}

// A picture kept for the user drops an alpha channel only when every pixel is opaque.
TEST(ImageEncode, DroppingOpaqueAlphaKeepsEveryPixelAndKeepsAlphaThatIsUsed)
{
    // Two 2 x 2 pictures that differ only in one alpha of 254, enough to keep the alpha channel.
    const struct {
        const char* what;
        Bytes pixels;
        ImageAlphaInfo decodedAlpha;
    } cases[] = {
        {"opaque", {255, 0, 0, 255, 0, 9, 0, 255, 64, 32, 1, 255, 10, 20, 30, 255}, kImageAlphaNoneSkipLast},
        {"one pixel see-through", {255, 0, 0, 255, 0, 9, 0, 255, 64, 32, 1, 254, 10, 20, 30, 255},
         kImageAlphaPremultipliedLast},
    };
    for (const auto& c : cases) {
        LMRef<Image> source = rgbaImage(2, 2, c.pixels);
        // DropWhenOpaque writes without alpha only when every alpha is 255; the pixels must match
        // either way.
        LMRef<Image> back = Image::imageWithData(source->pngRepresentation(Image::PngAlpha::DropWhenOpaque));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->alphaInfo(), c.decodedAlpha) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back->pixelAt(i % 2, i / 2), source->pixelAt(i % 2, i / 2)) << c.what << " " << i;
    }
    // Kept by default: the engine's textures blend by their alpha.
    const Bytes opaque{1, 2, 3, 255};
    // Without the option, even an opaque picture is written with its alpha.
    EXPECT_EQ(Image::imageWithData(rgbaImage(1, 1, opaque)->pngRepresentation())->alphaInfo(),
              kImageAlphaPremultipliedLast);
}

TEST(ImageEncode, FilesRoundTripAndMissingFilesAnswerNull)
{
    const TempFolder temp;
    const std::filesystem::path folder = temp.path();
    LMRef<Image> source = rgbaImage(3, 2, Bytes(24, 255));
    // The umask is fixed at 022 while saving so that the 0644 check below does not depend on the
    // environment, and restored afterwards.
    const mode_t savedUmask = ::umask(022);
    ASSERT_TRUE(source->writePNGToFile((folder / "a.png").string()));
    ASSERT_TRUE(source->writeJPEGToFile((folder / "a.jpg").string(), 0.5));
    ::umask(savedUmask);
    for (const char* name : {"a.png", "a.jpg"}) {
        LMRef<Image> back = Image::imageWithContentsOfFile((folder / name).string());
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(back->size(), SizeMake(3, 2));
        // A picture, such as the bundle's generated images, is for whoever runs the program.
        struct stat info {};
        ASSERT_EQ(::stat((folder / name).c_str(), &info), 0);
        // Only the permission bits are compared: owner read-write, group and others read.
        EXPECT_EQ(info.st_mode & 07777, 0644u) << name;
    }
    CaptureLog log;
    EXPECT_FALSE(Image::imageWithContentsOfFile((folder / "missing.png").string()));
    // Saving into a folder that does not exist must fail; the CaptureLog above takes the log lines
    // of both failures.
    EXPECT_FALSE(source->writePNGToFile((folder / "no-such-folder" / "b.png").string()));
}

// A picture of one colour with noise in the low bits, so that it does not compress to nothing.
LMRef<Image> noisyImage(uint8_t red, uint8_t blue)
{
    // A 256 x 256 opaque picture, large enough that saves overlap in the thread test.
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Multiplying the index by a constant and shifting scatters the noise, so neighbouring
        // pixels differ and the PNG stays large.
        const uint8_t noise = uint8_t(i * 2654435761u >> 29);
        pixels[i] = uint8_t(red | noise), pixels[i + 1] = noise, pixels[i + 2] = uint8_t(blue | noise);
        pixels[i + 3] = 255;
    }
    return rgbaImage(256, 256, std::move(pixels), kImageAlphaNoneSkipLast);
}

TEST(ImageEncode, ThreadsSavingToOnePathAlwaysLeaveAWholePicture)
{
    TempFolder folder;
    const std::string path = folder.file("shared.png");
    const LMRef<Image> red = noisyImage(0xF0, 0), blue = noisyImage(0, 0xF0);
    ASSERT_TRUE(red->writePNGToFile(path));
    // Counts the two saving threads still running; the reader loops until both have finished.
    std::atomic<int> running{2};
    auto saveRepeatedly = [&](const LMRef<Image>& image) {
        for (int i = 0; i < 30; ++i)
            EXPECT_TRUE(image->writePNGToFile(path));
        --running;
    };
    std::thread first(saveRepeatedly, red), second(saveRepeatedly, blue);
    int damagedReads = 0;
    do {
        LMRef<Image> read = Image::imageWithContentsOfFile(path);
        const PixelRGBA corner = read ? read->pixelAt(255, 255) : PixelRGBA{};
        // A read that fails gives PixelRGBA{}, so a failed read and a corner matching neither
        // picture both count as damage.
        damagedReads += corner != red->pixelAt(255, 255) && corner != blue->pixelAt(255, 255);
    } while (running > 0);
    first.join();
    second.join();
    EXPECT_EQ(damagedReads, 0);
    EXPECT_TRUE(Image::imageWithContentsOfFile(path));
    // Only the target file may remain, so nothing written on the way may be left in the folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"shared.png"});
}

TEST(ImageEncode, AFailedSaveLogsWhyAndLeavesTheOldFileWhole)
{
    TempFolder folder;
    const LMRef<Image> image = noisyImage(0x80, 0x80);
    for (const char* name : {"old.png", "old.jpg"}) {
        SCOPED_TRACE(name);
        folder.write(name, "old");
        CaptureLog log;
        {
            // FileSizeLimit appears to cap the size of files written while it lives; a 1024-byte
            // cap is too small for either encoding, and the block ends it before the old file is
            // read back.
            FileSizeLimit full(1024);
            const bool png = std::string(name).ends_with(".png");
            EXPECT_FALSE(png ? image->writePNGToFile(folder.file(name)) : image->writeJPEGToFile(folder.file(name), 0.9));
        }
        // The log must give the system's reason for the failed write.
        EXPECT_TRUE(log.contains("File too large"));
        EXPECT_EQ(folder.read(name), "old");
    }
    // A failed save must leave the old file's contents and no extra files beside it.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"old.jpg", "old.png"}));
}

TEST(ImagePixels, LayoutsAreCheckedAndReadAsPremultipliedRGBA)
{
    struct Case {
        const char* name;
        int bitsPerPixel;
        ColorModel model;
        ImageAlphaInfo alpha;
        Bytes pixel;
        PixelRGBA expected;
    };
    // Straight alpha is premultiplied on read: 255 at alpha 51 gives 51 and 100 gives 20; skip
    // bytes read as alpha 255, and an alpha-only mask reads as black with its alpha.
    const Case good[] = {
        {"RGB", 24, ColorModel::RGB, kImageAlphaNone, {1, 2, 3}, {1, 2, 3, 255}},
        {"straight last", 32, ColorModel::RGB, kImageAlphaLast, {255, 0, 100, 51}, {51, 0, 20, 51}},
        {"straight first", 32, ColorModel::RGB, kImageAlphaFirst, {51, 255, 0, 100}, {51, 0, 20, 51}},
        {"premultiplied first", 32, ColorModel::RGB, kImageAlphaPremultipliedFirst, {9, 1, 2, 3}, {1, 2, 3, 9}},
        {"skip first", 32, ColorModel::RGB, kImageAlphaNoneSkipFirst, {0, 1, 2, 3}, {1, 2, 3, 255}},
        {"grey with alpha", 16, ColorModel::Grey, kImageAlphaLast, {255, 51}, {51, 51, 51, 51}},
        {"mask", 8, ColorModel::None, kImageAlphaOnly, {77}, {0, 0, 0, 77}},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.name);
        LMRef<Image> image = Image::imageWithPixels(1, 1, 8, c.bitsPerPixel, c.pixel.size(), c.model, c.alpha, c.pixel);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(0, 0), c.expected);
    }
    CaptureLog log;
    // Refused layouts: 32 bits with no alpha, alpha-only in an RGB model, 16-bit components, zero
    // width, 15 bytes where 16 are needed, and rows of 4 bytes holding two 4-byte pixels.
    EXPECT_FALSE(Image::imageWithPixels(1, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaNone, Bytes(4)));
    EXPECT_FALSE(Image::imageWithPixels(1, 1, 8, 8, 1, ColorModel::RGB, kImageAlphaOnly, Bytes(1)));
    EXPECT_FALSE(Image::imageWithPixels(1, 1, 16, 64, 8, ColorModel::RGB, kImageAlphaLast, Bytes(8)));
    EXPECT_FALSE(Image::imageWithPixels(0, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaLast, Bytes(4)));
    EXPECT_FALSE(Image::imageWithPixels(2, 2, 8, 32, 8, ColorModel::RGB, kImageAlphaLast, Bytes(15)));
    EXPECT_FALSE(Image::imageWithPixels(2, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaLast, Bytes(8)));
    // The last row need not be padded to the row stride: one row of 12 bytes plus 2 * 4 = 8 bytes
    // is 20.
    EXPECT_TRUE(Image::imageWithPixels(2, 2, 8, 32, 12, ColorModel::RGB, kImageAlphaLast, Bytes(20)));
}

TEST(ImagePixels, SizeInPointsFollowsScaleAndOrientation)
{
    LMRef<Image> image = rgbaImage(40, 20, Bytes(3200));
    EXPECT_EQ(image->size(), SizeMake(40, 20));
    for (ImageOrientation orientation : {kImageOrientationLeft, kImageOrientationRight, kImageOrientationLeftMirrored,
                                         kImageOrientationRightMirrored})
        EXPECT_EQ(Image::imageWithImage(*image, 2, orientation)->size(), SizeMake(10, 20));
    LMRef<Image> down = Image::imageWithImage(*image, 2, kImageOrientationDownMirrored);
    EXPECT_EQ(down->size(), SizeMake(20, 10));
    // The test requires the new image to expose the same pixel pointer as the source, so changing
    // scale and orientation must not copy the pixels.
    EXPECT_EQ(down->bytes(), image->bytes());
}

} // namespace
