#include "echora/ECSndFile.h"
#include "echora/ECSoundFileReader.h"
#include "echora/NVSoundData.h"
#include "SndFileOpenSpy.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>

namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

TEST(SoundFileReader, EightBitMonoWavKeepsItsSamples)
{
    SoundFixtures files;
    std::vector<uint8_t> bytes = {0, 1, 127, 128, 200, 255};
    ECSoundFileData data = ECLoadWavData(files.writeRaw("click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, bytes));
    ASSERT_TRUE(data.data);
    EXPECT_EQ(data.format, AL_FORMAT_MONO8);
    EXPECT_EQ(data.frequency, 11025u);
    ASSERT_EQ(data.size, bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(data.data.get(), data.data.get() + data.size), bytes);
}

struct FormatCase {
    const char* name;
    int format;
    int channels;
    int32_t alFormat;  // 0: refused
};

// Every readable format decodes to the OpenAL format that fits it; the rest are refused.
TEST(SoundFileReader, FormatsAndRefusals)
{
    const FormatCase cases[] = {
        {"mono16.wav", kWav16, 1, AL_FORMAT_MONO16},
        {"stereo16.wav", kWav16, 2, AL_FORMAT_STEREO16},
        {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, AL_FORMAT_STEREO8},
        {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 0},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 0},
        {"bigendian.wav", kWav16 | SF_ENDIAN_BIG, 1, 0},
        {"surround.wav", kWav16, 3, 0},
        {"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, AL_FORMAT_STEREO16},
        {"deep.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, AL_FORMAT_MONO16},
        {"mono.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16},
        {"surround.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 6, 0},
        {"Click.WAV", kWav16, 1, AL_FORMAT_MONO16},
        // No extension: the WAV reader, which refuses the big-endian samples of an AIFF file.
        {"aiff-without-extension", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 0},
    };
    SoundFixtures files;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = files.writeShorts(c.name, c.format, c.channels, 22050, 100);
        ASSERT_FALSE(path.empty());
        ECSoundFileData data = ECLoadSoundFileData(path);
        if (c.alFormat == 0) {
            EXPECT_FALSE(data.data);
            continue;
        }
        ASSERT_TRUE(data.data);
        EXPECT_EQ(data.format, c.alFormat);
        EXPECT_EQ(data.frequency, 22050u);
        int bytesPerSample = c.alFormat == AL_FORMAT_STEREO8 ? 1 : 2;
        EXPECT_EQ(data.size, uint32_t(100 * c.channels * bytesPerSample));
    }
}

TEST(SoundFileReader, ConvertedSamplesMatchTheFile)
{
    SoundFixtures files;
    std::vector<uint8_t> bigEndian = {0x12, 0x34, 0xFE, 0xDC};
    ECSoundFileData data = ECLoadSoundFileData(files.writeRaw("two.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, bigEndian));
    ASSERT_TRUE(data.data);
    const auto* samples = reinterpret_cast<const int16_t*>(data.data.get());
    EXPECT_EQ(samples[0], 0x1234);
    EXPECT_EQ(samples[1], int16_t(0xFEDC));
}

TEST(SoundFileReader, MissingCorruptAndTruncatedFilesAreRefused)
{
    SoundFixtures files;
    std::string good = files.writeShorts("good.wav", kWav16, 1, 22050, 1000);
    std::ifstream in(good, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char> header(bytes.begin(), bytes.begin() + 20);  // cut inside the format chunk

    for (const std::string& path : {files.path("missing.wav"),
                                    files.writeBytes("noise.wav", std::vector<char>(300, '\x5a')),
                                    files.writeBytes("noise.caf", std::vector<char>(300, '\x5a')),
                                    files.writeBytes("truncated.wav", header),
                                    files.writeBytes("empty.aiff", {})}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ECLoadSoundFileData(path).data);
    }
}

// A FLAC header alone claiming 2^36 - 1 stereo frames at 8000 Hz: 275 GB of samples.
std::vector<char> flacHeaderClaimingHugeLength()
{
    const uint64_t fields = (uint64_t(8000) << 44) | (uint64_t(2 - 1) << 41) | (uint64_t(16 - 1) << 36) | ((uint64_t(1) << 36) - 1);
    std::vector<char> file = {'f', 'L', 'a', 'C', char(0x80), 0, 0, 34, 0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    for (int shift = 56; shift >= 0; shift -= 8)
        file.push_back(char(fields >> shift));
    file.resize(file.size() + 16);  // no MD5
    return file;
}

TEST(SoundFileReader, LengthsBeyondOneUploadAreRefusedUnallocated)
{
    SoundFixtures files;
    EXPECT_FALSE(ECLoadSoundFileData(files.writeBytes("huge.flac", flacHeaderClaimingHugeLength())).data);

    // frames, bytes per frame, bytes (-1: refused); 2^62 frames of 4 bytes wrap a 64-bit product to 0.
    const std::tuple<sf_count_t, uint64_t, int64_t> cases[] = {
        {0, 4, 0}, {-1, 1, -1}, {536870911, 4, 2147483644}, {536870912, 4, -1},
        {sf_count_t(1) << 62, 4, -1}, {INT64_MAX, 1, -1},
    };
    for (const auto& [frames, bytesPerFrame, bytes] : cases) {
        std::optional<uint64_t> answer = ECUploadBytes(frames, bytesPerFrame);
        EXPECT_EQ(answer ? int64_t(*answer) : -1, bytes) << frames << " x " << bytesPerFrame;
    }
}

// libsndfile's Vorbis calls would run Tremor's functions: no reader lets it open an Ogg file,
// whatever the name says.
TEST(SoundFileReader, OggNeverReachesLibsndfile)
{
    SoundFixtures files;
    std::vector<char> ogg = {'O', 'g', 'g', 'S', 0, 2};
    ogg.resize(200, '\x11');
    int before = sndFileOggOpens();
    for (const char* name : {"a.ogg", "a.wav", "a", "a.caf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ECLoadSoundFileData(files.writeBytes(name, ogg)).data);
    }
    NVAudioData data;
    CaptureLog log;
    EXPECT_FALSE(MyGetOpenALAudioData(files.path("a.wav"), data));
    EXPECT_TRUE(log.contains("MyGetOpenALAudioData: AudioFileOpenURL FAILED"));
    EXPECT_EQ(sndFileOggOpens(), before);

    ECSndFile wav(files.writeShorts("real.wav", kWav16, 1, 8000, 10));
    EXPECT_NE(wav.handle(), nullptr) << "other files still open";
}

}  // namespace
