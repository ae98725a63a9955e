#include "echora/ECRefusedSoundFiles.h"

#include "ChildProcess.h"
#include "HangLimit.h"
#include "NoFreeFileDescriptors.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
