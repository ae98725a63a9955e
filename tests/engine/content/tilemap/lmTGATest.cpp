// The TGA reader: statuses, row order, byte order, run-length packets and what precedes the
// pixels.
#include "TGAFixtures.h"

#include "content/tilemap/lmTGA.h"

#include "AddressSpaceCap.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

std::unique_ptr<sImageTGA> load(const tga::Bytes& bytes)
{
    return lmTGALoadFromBuffer(bytes.data(), bytes.size());
}

TEST(TGAReader, StatusOfEachKindOfFile)
{
    const tga::Bytes pixel{1, 2, 3};
    tga::Bytes shortHeader = tga::file({}, pixel);
    shortHeader.resize(17);
    const struct {
        const char* what;
        tga::Bytes bytes;
        int32_t status;
    } cases[] = {
        {"true colour", tga::file({}, pixel), lmTGAStatusOK},
        {"colour-mapped", tga::file({.type = 1}, pixel), lmTGAStatusIndexedColour},
        {"type 11", tga::file({.type = 11}, pixel), lmTGAStatusUnsupportedType},
        {"15-bit pixels", tga::file({.depth = 15}, pixel), lmTGAStatusUnsupportedType},
        {"short header", shortHeader, lmTGAStatusReadError},
        {"short pixels", tga::file({.width = 2}, pixel), lmTGAStatusReadError},
        {"negative width", tga::file({.width = -1}, pixel), lmTGAStatusReadError},
        {"image ID past the end", tga::file({.imageId = tga::Bytes(200, 0)}, {}), lmTGAStatusReadError},
        // 10000 x 10000 is the pixel cap: those bytes are still looked for; a row more is refused.
        {"pixels at the cap", tga::file({.type = 10, .width = 10000, .height = 10000, .depth = 32}, {}),
         lmTGAStatusReadError},
        {"a row past the cap", tga::file({.type = 10, .width = 10000, .height = 10001, .depth = 32}, {}),
         lmTGAStatusOutOfMemory},
        {"largest size", tga::file({.type = 2, .width = 32767, .height = 32767}, {}), lmTGAStatusOutOfMemory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.bytes)->status, c.status) << c.what;
}

TEST(TGAReader, AFileThatCannotBeReadSaysWhy)
{
    TempFolder folder;
    const std::string fifo = folder.path() + "/fifo.tga";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO opened for reading would wait for a writer: a regression fails here, not hangs.
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)lmTGALoad(fifo));
    const std::string large = folder.path() + "/large.tga";
    std::ofstream(large).flush();
    std::filesystem::resize_file(large, kLMTGAMaxFileLength + 1);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/nonexistent/map.tga", "No such file or directory"},
        {fifo, "not a regular file"},
        {large, "larger than 67108864 bytes"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(lmTGALoad(c.path, &reason)->status, lmTGAStatusCannotOpen) << c.path;
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(TGAReader, ReadsAFileFromDisk)
{
    TempFolder folder;
    const std::string path = folder.path() + "/map.tga";
    const tga::Bytes bytes = tga::file({.width = 1, .height = 1}, {30, 20, 10});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto image = lmTGALoad(path);
    EXPECT_EQ(image->status, lmTGAStatusOK);
    EXPECT_EQ(image->imageData, (tga::Bytes{10, 20, 30}));
}

TEST(TGAReader, TopFirstRowsAreTurnedBottomFirstAndBlueGreenRedBecomesRedGreenBlue)
{
    // Two rows of one pixel each: stored B, G, R.
    const tga::Bytes stored{3, 2, 1, 6, 5, 4};
    const auto bottomFirst = load(tga::file({.width = 1, .height = 2}, stored));
    EXPECT_EQ(bottomFirst->imageData, (tga::Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bottomFirst->flipped, 0);
    const auto topFirst = load(tga::file({.width = 1, .height = 2, .descriptor = 0x20}, stored));
    EXPECT_EQ(topFirst->imageData, (tga::Bytes{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(topFirst->flipped, 0);
}

TEST(TGAReader, AlphaAndGreyAndSixteenBitPixelsKeepTheirOrderApartFromRedAndBlue)
{
    EXPECT_EQ(load(tga::file({.depth = 32}, {3, 2, 1, 9}))->imageData, (tga::Bytes{1, 2, 3, 9}));
    EXPECT_EQ(load(tga::file({.type = 3, .width = 2, .depth = 8}, {7, 8}))->imageData, (tga::Bytes{7, 8}));
    EXPECT_EQ(load(tga::file({.depth = 16}, {0x12, 0x34}))->imageData, (tga::Bytes{0x12, 0x34}));
}

TEST(TGAReader, RunAndRawPacketsFillTheImage)
{
    // 0x80: a run of one pixel; 0x83: a run of 4 copies of the next pixel; 0x02: three raw pixels.
    const tga::Bytes packets{0x80, 43, 42, 41, 0x83, 3, 2, 1, 0x02, 13, 12, 11, 23, 22, 21, 33, 32, 31};
    const auto image = load(tga::file({.type = 10, .width = 8, .height = 1}, packets));
    ASSERT_EQ(image->status, lmTGAStatusOK);
    EXPECT_EQ(image->imageData,
              (tga::Bytes{41, 42, 43, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}));
}

// A check looks at the stored pixels before any is decoded; a picture it turns down gets none.
TEST(TGAReader, ACheckCountsThePixelsThatDecodeNonZeroBeforeDecoding)
{
    // Stored B, G, R: red 0, then a run of four of red 5, then red 1, red 0 (blue 9), red 0.
    const tga::Bytes packets{0x80, 0, 0, 0, 0x83, 0, 0, 5, 0x02, 0, 0, 1, 9, 9, 0, 0, 0, 0};
    const struct {
        const char* what;
        tga::Bytes bytes;
        uint64_t nonZero;
    } cases[] = {
        {"run-length colour", tga::file({.type = 10, .width = 8, .height = 1}, packets), 5},
        // A run of 128 where two pixels are left counts two.
        {"a last run past the end", tga::file({.type = 10, .width = 2, .height = 1}, {0xff, 0, 0, 5}), 2},
        {"plain grey", tga::file({.type = 3, .width = 2, .height = 2, .depth = 8}, {0, 7, 0, 3}), 2},
    };
    for (const auto& c : cases) {
        std::optional<uint64_t> counted;
        const auto refuse = [&](const sImageTGA& header, const lmTGASource& pixels) {
            counted = lmTGACountNonZeroPixels(header, pixels);
            return false;
        };
        const auto image = lmTGALoadFromBuffer(c.bytes.data(), c.bytes.size(), refuse);
        EXPECT_EQ(counted, c.nonZero) << c.what;
        EXPECT_EQ(image->status, lmTGAStatusRefused) << c.what;
        EXPECT_EQ(image->imageData.capacity(), 0u) << c.what;
    }
}

TEST(TGAReader, ARunLongerThanTheImageStopsAtItsEnd)
{
    const auto image = load(tga::file({.type = 10, .width = 2, .height = 1}, {0xff, 3, 2, 1}));
    ASSERT_EQ(image->status, lmTGAStatusOK);
    EXPECT_EQ(image->imageData, (tga::Bytes{1, 2, 3, 1, 2, 3}));
}

// Packets that cannot fill the image are found before its pixels are allocated.
TEST(TGAReader, APacketCutShortIsAReadError)
{
    // The raw packet promises three pixels and holds two; the run gives one of three.
    for (const tga::Bytes& packets : {tga::Bytes{0x02, 3, 2, 1, 6, 5, 4}, tga::Bytes{0x80, 3, 2, 1}}) {
        const auto image = load(tga::file({.type = 10, .width = 3, .height = 1}, packets));
        EXPECT_EQ(image->status, lmTGAStatusReadError);
        EXPECT_EQ(image->imageData.capacity(), 0u);
    }
}

TEST(TGAReader, TheImageIdAndAColourMapAreSkippedBeforeThePixels)
{
    const auto image = load(tga::file({.imageId = {'m', 'a', 'p'}, .colourMap = {9, 9, 9, 8, 8, 8}}, {3, 2, 1}));
    ASSERT_EQ(image->status, lmTGAStatusOK);
    EXPECT_EQ(image->imageData, (tga::Bytes{1, 2, 3}));
}

} // namespace

// A header may claim up to 10000 × 10000 pixels of 4 bytes; bytes or packets that cannot fill
// them are refused before the pixels are allocated. The load runs in a child whose address space
// may grow by only 256 MiB, where allocating first would fail as out of memory instead.
TEST(TGAReaderDeathTest, ASizeTheBytesCannotSupplyIsRefusedBeforeAllocating)
{
#ifdef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap";
#else
    // Plain pixels need every byte; a run-length packet of 1 + 4 bytes yields at most 128 pixels.
    tga::Bytes onePixelRuns;
    for (size_t i = 0; i < size_t{10000} * 10000 / 128; ++i)
        onePixelRuns.insert(onePixelRuns.end(), {0x80, 3, 2, 1, 0});
    const struct {
        const char* what;
        tga::Bytes bytes;
    } cases[] = {
        {"plain", tga::file({.width = 10000, .height = 10000, .depth = 32}, tga::Bytes(4096, 0))},
        {"run-length", tga::file({.type = 10, .width = 10000, .height = 10000, .depth = 32}, tga::Bytes(4096, 0xff))},
        {"one packet short", tga::file({.type = 10, .width = 129, .height = 1}, {0xff, 3, 2, 1})},
        // Enough packets to fill the size at 128 pixels each, but runs of one pixel.
        {"runs too short", tga::file({.type = 10, .width = 10000, .height = 10000, .depth = 32}, onePixelRuns)},
    };
    const auto loadWithin256MiB = [](const tga::Bytes& bytes) {
        capAddressSpaceGrowth(rlim_t{1} << 28);
        std::exit(load(bytes)->status);
    };
    for (const auto& c : cases)
        EXPECT_EXIT(loadWithin256MiB(c.bytes), testing::ExitedWithCode(lmTGAStatusReadError), "") << c.what;
#endif
}
