#include "echora/ECRefusedSoundFiles.h"

#include "AddressSpaceCap.h"
#include "ChildProcess.h"
#include "HangLimit.h"
#include "NoFreeFileDescriptors.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <optional>

namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Reads effects through one memory of refusals, counting the reads it lets through.
struct CountedReads {
    std::optional<ECSoundFileData> operator()(const std::string& path, const ECEffectLimits& limits = {})
    {
        return refused.readUnlessRefused(path, [&](ECSoundFileFailure* failure) {
            ++reads;
            return ECLoadSoundFileData(path, limits, failure);
        });
    }

    ECRefusedSoundFiles refused;
    int reads = 0;
};

// A read the system failed is no refusal of the file: with every descriptor taken a good file
// cannot be opened, and once they are free again the next call reads it. In a child, whose
// descriptor limit alone is lowered.
TEST(RefusedSoundFiles, AReadTheSystemFailedIsTriedAgain)
{
    SoundFixtures files;
    const std::string path = files.writeShorts("click.wav", kWav16, 1, 8000, 100);
    const auto code = exitCodeWithin(kHangLimit, [&] {
        CountedReads read;
        std::optional<NoFreeFileDescriptors> full(std::in_place);
        CaptureLog log;
        const bool refusedWhileFull = !read(path) && log.contains(path + ": Too many open files");
        full.reset();
        const std::optional<ECSoundFileData> later = read(path);
        return (refusedWhileFull ? 0 : 1) | (later && later->data.size() == 200 ? 0 : 2);
    });
    EXPECT_EQ(code, std::optional<int>(0)) << "1: not refused for the descriptors, 2: not read once they were free";
}

#ifndef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
// Names the file that the memory test reads in a fresh run of this program.
constexpr const char* kMemoryTestFile = "ECHORA_MEMORY_TEST_FILE";

// Run only in the fresh run: there no heap left by earlier tests holds room that the samples
// could take without new address space, and blocks of their size are mapped apart.
TEST(RefusedSoundFilesFreshRun, AReadThatRanOutOfMemoryIsTriedAgain)
{
    const char* path = std::getenv(kMemoryTestFile);
    if (!path)
        GTEST_SKIP() << "run by RefusedSoundFiles.AReadThatRanOutOfMemoryIsTriedAgain";
    ::mallopt(M_MMAP_THRESHOLD, 64 << 10);
    CountedReads read;
    CaptureLog log;
    std::optional<AddressSpaceGrowthCap> cap(std::in_place, rlim_t(1) << 20);
    EXPECT_FALSE(read(path));
    cap.reset();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(std::string(path) + ": not enough memory")) << log.lines()[0];
    const std::optional<ECSoundFileData> later = read(path);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->data.size(), size_t(2) << 20);
    EXPECT_EQ(read.reads, 2);
}
#endif

// A read that memory failed is no refusal of the file either: a good file whose 2 MiB of samples
// do not fit in the 1 MiB of address space left is refused, and once the memory is back the next
// call reads it.
TEST(RefusedSoundFiles, AReadThatRanOutOfMemoryIsTriedAgain)
{
#ifdef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap";
#else
    SoundFixtures files;
    const std::string path = files.writeShorts("long.wav", kWav16, 1, 8000, 1 << 20);
    const auto code = exitCodeWithin(kHangLimit, [&] {
        ::setenv(kMemoryTestFile, path.c_str(), 1);
        ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=RefusedSoundFilesFreshRun.*", nullptr);
        return 127;
    });
    EXPECT_EQ(code, std::optional<int>(0)) << "the fresh run failed; its output says how";
#endif
}

// A refusal that the file caused, or its absence, is read and logged once; the file is read
// again once it is written anew.
TEST(RefusedSoundFiles, TheFilesOwnRefusalsAreRememberedUntilItChanges)
{
    SoundFixtures files;
    const struct {
        std::string path;
        ECEffectLimits limits;
        const char* reason;
    } cases[] = {
        {files.writeDamagedFlac("damaged.flac", 8000), {}, "a read error"},
        {files.path("missing.wav"), {}, "No such file"},
        {files.writeShorts("long.wav", kWav16, 1, 8000, 100), {100, kECMaxEffectBytes}, "larger than 100 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CountedReads read;
        {
            CaptureLog log;
            EXPECT_FALSE(read(c.path, c.limits));
            EXPECT_FALSE(read(c.path, c.limits));
            EXPECT_EQ(read.reads, 1);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];
        }
        files.writeShorts(std::filesystem::path(c.path).filename(), kWav16, 1, 8000, 10);
        EXPECT_TRUE(read(c.path, c.limits));
        EXPECT_EQ(read.reads, 2);
    }
}

}  // namespace
