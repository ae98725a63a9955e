/*
 * Tests readImageFileHeader. It takes width, height and a per-pixel decode cost from a PNG header
 * or a JPEG frame, returns nothing where Image::imageWithContentsOfFile refuses the same file, and
 * gives decodeBytes estimates for each depth and coding. The helpers build JPEG variants by
 * inserting bytes before a marker's segment or removing that segment, and each case is written to
 * one temporary file before being read.
 */
#include "image/ImageFileHeader.h"

#include "image/Image.h"

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Converts bytes to a std::string so a case can be written out or cut with substr.
std::string text(const fixtures::Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    // nullopt means no header should be found.
    std::optional<ImageFileHeader> expected;
};

void expectHeader(const std::optional<ImageFileHeader>& header, const std::optional<ImageFileHeader>& expected)
{
    // A failed ASSERT here returns only from this helper, so the field checks below are skipped.
    ASSERT_EQ(header.has_value(), expected.has_value());
    if (!header)
        return;
    EXPECT_EQ(header->width, expected->width);
    EXPECT_EQ(header->height, expected->height);
    EXPECT_EQ(header->decodeBytesPerPixel, expected->decodeBytesPerPixel);
}

// Where the JPEG's first `marker` segment starts.
fixtures::Bytes::iterator segment(fixtures::Bytes& jpeg, uint8_t marker)
{
    const uint8_t code[] = {0xFF, marker};
    // The search starts at offset 2 to step past the start-of-image marker, and it returns end()
    // if no such segment exists.
    return std::search(jpeg.begin() + 2, jpeg.end(), std::begin(code), std::end(code));
}

fixtures::Bytes insertedBefore(fixtures::Bytes jpeg, uint8_t marker, const fixtures::Bytes& inserted)
{
    jpeg.insert(segment(jpeg, marker), inserted.begin(), inserted.end());
    return jpeg;
}

fixtures::Bytes withoutSegment(fixtures::Bytes jpeg, uint8_t marker)
{
    const auto start = segment(jpeg, marker);
    // The two bytes after the marker give the segment length, big-endian and counting themselves,
    // so marker plus length bytes are removed.
    jpeg.erase(start, start + 2 + (start[2] << 8 | start[3]));
    return jpeg;
}

fixtures::Bytes repeated(const fixtures::Bytes& bytes, size_t times)
{
    fixtures::Bytes out;
    for (size_t i = 0; i < times; ++i)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// The sizes a decode's cost is told from, before any pixel is decoded; the data after the header
// may be missing altogether.
TEST(ImageFileHeader, IsReadFromThePngHeaderOrTheJpegFrameWithoutDecoding)
{
    const fixtures::Bytes greyJpeg = fixtures::makeFlatGreyJpeg(24, 16);
    // Colour type 6 at 16 bits takes 3 × 8 = 24 bytes per row, and the expected 12 bytes per pixel
    // is 8 sample bytes plus 4 RGBA.
    const fixtures::Bytes deepPng = fixtures::makePng(3, 2, 16, 6, {fixtures::Bytes(24), fixtures::Bytes(24)});
    // Nine 4-bit indices fill 5 bytes, and the cost 5 is 1 byte per index plus 4 RGBA.
    const fixtures::Bytes palettePng = fixtures::makePng(9, 1, 4, 3, {fixtures::Bytes(5)}, {{"PLTE", {0, 0, 0}}});
    const HeaderCase cases[] = {
        {"16-bit RGBA PNG", text(deepPng), ImageFileHeader{3, 2, 12}},
        {"PNG cut after its header", text(deepPng).substr(0, 33), ImageFileHeader{3, 2, 12}},
        {"4-bit palette PNG", text(palettePng), ImageFileHeader{9, 1, 5}},
        {"grey JPEG", text(greyJpeg), ImageFileHeader{24, 16, 1}},
        {"JPEG with an EXIF block before its frame", text(fixtures::withExifOrientation(greyJpeg, 6)),
         ImageFileHeader{24, 16, 1}},
        {"JPEG cut before its frame", text(greyJpeg).substr(0, 4), std::nullopt},
        {"PNG cut in its header", text(deepPng).substr(0, 20), std::nullopt},
        {"PNG cut before its header's CRC", text(deepPng).substr(0, 32), std::nullopt},
        {"no picture", "GIF89a", std::nullopt},
    };
    TempFolder folder;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("picture", c.bytes);
        expectHeader(readImageFileHeader(folder.file("picture")), c.expected);
    }
    // A missing file also yields no header.
    EXPECT_FALSE(readImageFileHeader(folder.file("missing")));
}

// A costly file must not pass for a cheap one: whatever stands before the header, the estimate
// finds the size the decoder decodes, or none where the decoder refuses the file.
TEST(ImageFileHeader, AgreesWithTheDecoderOnWhatComesBeforeTheHeader)
{
    const fixtures::Bytes png = fixtures::makePng(3, 2, 16, 6, {fixtures::Bytes(24), fixtures::Bytes(24)});
    fixtures::Bytes chunkFirst(png.begin(), png.begin() + 8);
    // A one-byte text chunk with a zeroed CRC is placed between the signature and the header
    // chunk.
    chunkFirst.insert(chunkFirst.end(), {0, 0, 0, 1, 't', 'E', 'X', 't', 'k', 0, 0, 0, 0});  // its CRC is wrong
    chunkFirst.insert(chunkFirst.end(), png.begin() + 8, png.end());
    fixtures::Bytes damagedHeader = png;
    // Byte 32 is the last byte of the header chunk's CRC.
    damagedHeader[32] ^= 1;  // the header chunk's CRC
    const fixtures::Bytes jpeg = fixtures::makeFlatGreyJpeg(24, 16);
    const fixtures::Bytes huffmanTable{0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const fixtures::Bytes arithmeticConditioning{0xFF, 0xCC, 0, 4, 0x00, 0x10};
    constexpr uint8_t kFrame = 0xC0;
    const ImageFileHeader grey{24, 16, 1};
    const HeaderCase cases[] = {
        {"PNG with a damaged chunk before its header", text(chunkFirst), std::nullopt},
        {"PNG whose header is damaged", text(damagedHeader), std::nullopt},
        {"JPEG with fill bytes before its frame", text(insertedBefore(jpeg, kFrame, {0xFF, 0xFF, 0xFF})), grey},
        {"JPEG with a Huffman table before its frame", text(insertedBefore(jpeg, kFrame, huffmanTable)), grey},
        {"JPEG with arithmetic conditioning before its frame",
         text(insertedBefore(jpeg, kFrame, arithmeticConditioning)), grey},
        {"JPEG with junk between its segments", text(insertedBefore(jpeg, kFrame, {0x00, 0x12, 0xFF, 0x00})), grey},
        {"JPEG with a restart marker before its frame", text(insertedBefore(jpeg, kFrame, {0xFF, 0xD0})), grey},
        {"JPEG with 300 comments before its frame",
         text(insertedBefore(jpeg, kFrame, repeated({0xFF, 0xFE, 0, 2}, 300))), grey},
        {"JPEG with no frame", text(withoutSegment(jpeg, kFrame)), std::nullopt},
        {"JPEG of a kind the decoder does not take", text(insertedBefore(withoutSegment(jpeg, kFrame), 0xC4,
                                                                         {0xFF, 0xC5, 0, 11, 8, 0, 16, 0, 24, 1, 1, 0x11, 0})),
         std::nullopt},
    };
    TempFolder folder;
    CaptureLog log;  // the decoder's refusals
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("picture", c.bytes);
        expectHeader(readImageFileHeader(folder.file("picture")), c.expected);
        const LMRef<Image> decoded = Image::imageWithContentsOfFile(folder.file("picture"));
        // The decoder accepts a file exactly when a header is expected.
        ASSERT_EQ(bool(decoded), c.expected.has_value());
        if (!decoded)
            continue;
        EXPECT_EQ(uint32_t(decoded->pixelWidth()), c.expected->width);
        EXPECT_EQ(uint32_t(decoded->pixelHeight()), c.expected->height);
    }
}

fixtures::Bytes colourJpeg(uint16_t width, uint16_t height)
{
    const LMRef<Image> image =
        Image::imageWithPixels(8, 8, 8, 24, 24, ColorModel::RGB, kImageAlphaNone, std::vector<uint8_t>(192, 128));
    // An 8×8 mid-grey RGB image is encoded at quality 0.9, then given the requested size with
    // withJpegSize.
    return fixtures::withJpegSize(image->jpegRepresentation(0.9), width, height);
}

struct CostCase {
    const char* what;
    fixtures::Bytes bytes;
    uint64_t expected;
};

// What a thumbnail's decode goes through, whatever the file's depth or coding. A PNG is shrunk
// only after each pixel is unpacked, each sample to at least a byte, into the decoder's grey byte
// or R, G, B, A bytes. A JPEG's one Huffman-coded scan is shrunk in the DCT, which skips what the
// thumbnail does not need, so only its samples count; an arithmetic-coded or progressive one
// decodes every coefficient, as dear as the whole picture's grey or RGBA pixels.
TEST(ImageFileHeader, TheDecodeCostCountsTheSamplesAndThePixelsTheDecoderMakes)
{
    constexpr uint64_t kHuge = 10000ull * 10000;
    const auto png = [](int depth, int colour, bool interlaced = false) {
        // No rows are given, since the cost comes from the header alone.
        return fixtures::makePng(10000, 10000, depth, colour, {}, {}, {.interlaced = interlaced});
    };
    constexpr uint64_t kJpeg = 5700ull * 5700;
    const fixtures::Bytes greyJpeg = fixtures::withJpegSize(fixtures::makeFlatGreyJpeg(8, 8), 5700, 5700);
    const CostCase cases[] = {
        {"1-bit grey PNG", png(1, 0), kHuge * (1 + 1)},
        {"2-bit grey PNG", png(2, 0), kHuge * (1 + 1)},
        {"4-bit grey PNG", png(4, 0), kHuge * (1 + 1)},
        {"8-bit grey PNG", png(8, 0), kHuge * (1 + 1)},
        {"interlaced 1-bit grey PNG", png(1, 0, true), kHuge * (1 + 1)},
        {"16-bit grey PNG", png(16, 0), kHuge * (2 + 1)},
        {"1-bit palette PNG", png(1, 3), kHuge * (1 + 4)},
        {"8-bit palette PNG", png(8, 3), kHuge * (1 + 4)},
        {"8-bit grey and alpha PNG", png(8, 4), kHuge * (2 + 4)},
        {"8-bit RGBA PNG", png(8, 6), kHuge * (4 + 4)},
        {"16-bit RGBA PNG", png(16, 6), kHuge * (8 + 4)},
        {"baseline grey JPEG", greyJpeg, kJpeg * 1},
        {"baseline colour JPEG", colourJpeg(5700, 5700), kJpeg * 3},
        {"progressive grey JPEG", fixtures::withJpegSize(fixtures::makeFlatGreyProgressiveJpeg(8, 8), 5700, 5700),
         kJpeg * (1 + 1)},
        {"arithmetic-coded grey JPEG", fixtures::withArithmeticCodedFrame(greyJpeg), kJpeg * (1 + 1)},
        {"arithmetic-coded colour JPEG", fixtures::withArithmeticCodedFrame(colourJpeg(5700, 5700)), kJpeg * (3 + 4)},
    };
    TempFolder folder;
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("picture", text(c.bytes));
        const std::optional<ImageFileHeader> header = readImageFileHeader(folder.file("picture"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->decodeBytes(), c.expected);
    }
}

TEST(ImageFileHeader, TheCostOfAHeaderFromOutsideNeverOverflows)
{
    // 65535 × 1525 × 12 = 1,199,290,500 must come out exact.
    EXPECT_EQ((ImageFileHeader{65535, 1525, 12}.decodeBytes()), 65535ull * 1525 * 12);
    // (2³² − 1)² × 12 is well past 2⁶⁴, so the cost stops at UINT64_MAX rather than wrapping.
    EXPECT_EQ((ImageFileHeader{0xFFFFFFFF, 0xFFFFFFFF, 12}.decodeBytes()), UINT64_MAX);
}

} // namespace
