#include "image/ImageFileHeader.h"

#include "ImageFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::string text(const fixtures::Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    std::optional<ImageFileHeader> expected;
};

// The sizes a decode's cost is told from, before any pixel is decoded; the data after the header
// may be missing altogether.
TEST(ImageFileHeader, IsReadFromThePngHeaderOrTheJpegFrameWithoutDecoding)
{
    const fixtures::Bytes greyJpeg = fixtures::makeFlatGreyJpeg(24, 16);
    const fixtures::Bytes deepPng = fixtures::makePng(3, 2, 16, 6, {fixtures::Bytes(24), fixtures::Bytes(24)});
    const fixtures::Bytes palettePng = fixtures::makePng(9, 1, 4, 3, {fixtures::Bytes(5)}, {{"PLTE", {0, 0, 0}}});
    const HeaderCase cases[] = {
        {"16-bit RGBA PNG", text(deepPng), ImageFileHeader{3, 2, 8}},
        {"PNG cut after its header", text(deepPng).substr(0, 33), ImageFileHeader{3, 2, 8}},
        {"4-bit palette PNG", text(palettePng), ImageFileHeader{9, 1, 1}},
        {"grey JPEG", text(greyJpeg), ImageFileHeader{24, 16, 1}},
        {"JPEG with an EXIF block before its frame", text(fixtures::withExifOrientation(greyJpeg, 6)),
         ImageFileHeader{24, 16, 1}},
        {"JPEG cut before its frame", text(greyJpeg).substr(0, 4), std::nullopt},
        {"PNG cut in its header", text(deepPng).substr(0, 20), std::nullopt},
        {"no picture", "GIF89a", std::nullopt},
    };
    TempFolder folder;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("picture", c.bytes);
        const std::optional<ImageFileHeader> header = readImageFileHeader(folder.file("picture"));
        ASSERT_EQ(header.has_value(), c.expected.has_value());
        if (!header)
            continue;
        EXPECT_EQ(header->width, c.expected->width);
        EXPECT_EQ(header->height, c.expected->height);
        EXPECT_EQ(header->bytesPerPixel, c.expected->bytesPerPixel);
    }
    EXPECT_FALSE(readImageFileHeader(folder.file("missing")));
}

TEST(ImageFileHeader, TheSamplesOfAHeaderFromOutsideNeverOverflow)
{
    EXPECT_EQ((ImageFileHeader{65535, 1525, 8}.sampleBytes()), 65535ull * 1525 * 8);
    EXPECT_EQ((ImageFileHeader{0xFFFFFFFF, 0xFFFFFFFF, 8}.sampleBytes()), UINT64_MAX);
}

} // namespace
