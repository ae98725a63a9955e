#include "echora/ECPcmCollector.h"
#include "echora/ECSndFile.h"
#include "echora/ECSoundFileReader.h"
#include "echora/NVSoundData.h"
#include "AddressSpaceCap.h"
#include "SndFileOpenSpy.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// The bytes a reader took, 0 when it refused the file.
size_t bytesRead(const std::optional<ECSoundFileData>& read)
{
    return read ? read->data.size() : 0;
}

TEST(SoundFileReader, EightBitMonoWavKeepsItsSamples)
{
    SoundFixtures files;
    std::vector<uint8_t> bytes = {0, 1, 127, 128, 200, 255};
    std::optional<ECSoundFileData> data = ECLoadWavData(files.writeRaw("click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, bytes));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->format, AL_FORMAT_MONO8);
    EXPECT_EQ(data->frequency, 11025u);
    EXPECT_EQ(data->data, bytes);
}

// OpenAL's 8-bit samples are unsigned: a signed file's are made so, and one whose samples pass the
// cap is refused whole all the same. A little-endian CAF holds signed 8-bit samples; with a WAV
// name, the WAV reader takes it.
TEST(SoundFileReader, SignedEightBitSamplesAreMadeUnsigned)
{
    SoundFixtures files;
    const std::string path = files.writeRaw("signed.wav", SF_FORMAT_CAF | SF_FORMAT_PCM_S8 | SF_ENDIAN_LITTLE, 1, 8000, {0, 1, 127, 128, 200, 255});
    const struct {
        size_t sampleBytes;
        std::vector<uint8_t> expected;  // empty: refused
    } cases[] = {
        {6, {128, 129, 255, 0, 72, 127}},
        {5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleBytes);
        CaptureLog log;
        const std::optional<ECSoundFileData> data = ECLoadWavData(path, {kECMaxEffectFileBytes, c.sampleBytes});
        if (c.expected.empty()) {
            EXPECT_FALSE(data);
            EXPECT_TRUE(log.contains(path + ": more than 5 bytes of samples")) << testing::PrintToString(log.lines());
            continue;
        }
        ASSERT_TRUE(data);
        EXPECT_EQ(data->format, AL_FORMAT_MONO8);
        EXPECT_EQ(data->data, c.expected);
    }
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
        {"surround.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 3, 0},
        {"Click.WAV", kWav16, 1, AL_FORMAT_MONO16},
        // No extension: the WAV reader, which refuses the big-endian samples of an AIFF file.
        {"aiff-without-extension", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 0},
    };
    SoundFixtures files;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = files.writeShorts(c.name, c.format, c.channels, 22050, 100);
        ASSERT_FALSE(path.empty());
        std::optional<ECSoundFileData> data = ECLoadSoundFileData(path);
        if (c.alFormat == 0) {
            EXPECT_FALSE(data);
            continue;
        }
        ASSERT_TRUE(data);
        EXPECT_EQ(data->format, c.alFormat);
        EXPECT_EQ(data->frequency, 22050u);
        size_t bytesPerSample = c.alFormat == AL_FORMAT_STEREO8 ? 1 : 2;
        EXPECT_EQ(data->data.size(), 100 * size_t(c.channels) * bytesPerSample);
    }
}

TEST(SoundFileReader, ConvertedSamplesMatchTheFile)
{
    SoundFixtures files;
    std::vector<uint8_t> bigEndian = {0x12, 0x34, 0xFE, 0xDC};
    std::optional<ECSoundFileData> data = ECLoadSoundFileData(files.writeRaw("two.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, bigEndian));
    ASSERT_EQ(bytesRead(data), 4u);
    const auto* samples = reinterpret_cast<const int16_t*>(data->data.data());
    EXPECT_EQ(samples[0], 0x1234);
    EXPECT_EQ(samples[1], int16_t(0xFEDC));
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A WAV file of 16-bit samples whose header says what the test wants, however wrong.
std::vector<char> wavFile(uint16_t channels, uint32_t rate, size_t sampleBytes)
{
    std::vector<char> file;
    const auto add = [&file](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(char(value >> (8 * i)));
    };
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    add(36 + sampleBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    add(16, 4);
    add(1, 2);  // PCM
    add(channels, 2);
    add(rate, 4);
    add(uint64_t(rate) * channels * 2, 4);
    add(channels * 2u, 2);
    add(16, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    add(sampleBytes, 4);
    file.resize(file.size() + sampleBytes, '\x11');
    return file;
}

// Every refusal is one log line naming the file and the reason, whichever reader refuses.
TEST(SoundFileReader, RefusalsLogTheFileAndTheReason)
{
    SoundFixtures files;
    std::vector<char> header = fileBytes(files.writeShorts("good.wav", kWav16, 1, 22050, 1000));
    header.resize(20);  // cut inside the format chunk

    const std::pair<std::string, const char*> cases[] = {
        {files.path("missing.wav"), "No such file"},
        {files.writeBytes("noise.wav", std::vector<char>(300, '\x5a')), "Format not recognised"},
        {files.writeBytes("noise.caf", std::vector<char>(300, '\x5a')), "Format not recognised"},
        {files.writeBytes("truncated.wav", header), "Malformed 'fmt ' chunk"},
        {files.writeBytes("empty.aiff", {}), "Format not recognised"},
        {files.writeSparse("huge.wav", {}, kECMaxEffectFileBytes + 1), "larger than 68157440 bytes"},
        {files.writeBytes("rate0.wav", wavFile(1, 0, 100)), "SF_INFO struct incomplete"},  // libsndfile's words
        {files.writeBytes("no-channels.wav", wavFile(0, 8000, 100)), "Channel count is zero"},
        {files.writeShorts("surround.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 6, 22050, 10), "6 channels, not mono or stereo"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        CaptureLog log;
        EXPECT_FALSE(ECLoadSoundFileData(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(path)) << log.lines()[0];
        EXPECT_TRUE(log.contains(reason)) << log.lines()[0];
    }
}

#ifndef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
// The low 36 bits of the big-endian 64 bits at this offset of a FLAC file are its length in
// frames: STREAMINFO follows "fLaC" and the block's 4-byte header, then 10 bytes of block sizes.
constexpr size_t kFlacLengthField = 4 + 4 + 10;

std::vector<char> withFlacLength(std::vector<char> flac, uint64_t frames)
{
    uint64_t fields = 0;
    for (size_t i = 0; i < 8; ++i)
        fields = fields << 8 | uint8_t(flac.at(kFlacLengthField + i));
    fields = (fields & ~((uint64_t(1) << 36) - 1)) | frames;
    for (size_t i = 0; i < 8; ++i)
        flac[kFlacLengthField + 7 - i] = char(fields >> (8 * i));
    return flac;
}

// A FLAC header alone, no frames, claiming 2^36 - 1 stereo frames at 8000 Hz: 275 GB of samples.
std::vector<char> flacHeaderClaimingHugeLength()
{
    std::vector<char> file = {'f', 'L', 'a', 'C', char(0x80), 0, 0, 34, 0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    const uint64_t rateChannelsBits = (uint64_t(8000) << 44) | (uint64_t(2 - 1) << 41) | (uint64_t(16 - 1) << 36);
    for (int shift = 56; shift >= 0; shift -= 8)
        file.push_back(char(rateChannelsBits >> shift));
    file.resize(file.size() + 16);  // no MD5
    return withFlacLength(file, (uint64_t(1) << 36) - 1);
}

// An MP3 whose Xing header claims `frames` MPEG frames: after "Xing", 4 bytes of flags (bit 0:
// the count follows) and the count, both big-endian. Empty when the encoder wrote no count.
std::vector<char> withXingFrameCount(std::vector<char> mp3, uint32_t frames)
{
    const char tag[] = {'X', 'i', 'n', 'g'};
    auto at = std::search(mp3.begin(), mp3.end(), std::begin(tag), std::end(tag));
    if (mp3.end() - at < 12 || !(at[7] & 1))
        return {};
    for (int i = 0; i < 4; ++i)
        at[8 + i] = char(frames >> (24 - 8 * i));
    return mp3;
}

#endif

// Headers that claim far more than their files hold: the FLAC claims 2^29 - 1 stereo frames
// (2 GiB of samples), the MP3 400 000 MPEG frames (1.8 GB), the bare FLAC header 275 GB. Every
// whole-file reader gives what the file holds, in a child whose address space may grow by only
// 256 MiB, where a block sized from the header fails as out of memory.
TEST(SoundFileReaderDeathTest, LengthsAHeaderClaimsAreNeverAllocated)
{
#ifdef GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap";
#else
    SoundFixtures files;
    const std::vector<char> flac = fileBytes(files.writeShorts("honest.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000, 1000));
    const std::vector<char> mp3 = withXingFrameCount(
        fileBytes(files.writeShorts("honest.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 4410)), 400000);
    ASSERT_FALSE(mp3.empty()) << "the encoder wrote no Xing frame count";
    const std::string lyingFlac = files.writeBytes("lying.flac", withFlacLength(flac, (uint64_t(1) << 29) - 1));
    const std::string lyingMp3 = files.writeBytes("lying.mp3", mp3);
    const std::string headerOnly = files.writeBytes("header-only.flac", flacHeaderClaimingHugeLength());

    const auto managerRead = [](const std::string& path) {
        NVAudioData data;
        return MyGetOpenALAudioData(path, data) ? data.bytes.size() : 0;
    };
    // The MP3 decoder adds a few hundred frames of padding to the 4410 written.
    const size_t flacBytes = 1000 * 4, mp3Least = 4410 * 4, mp3Most = 8192 * 4;
    const struct {
        std::function<size_t()> read;
        size_t least, most;
    } cases[] = {
        {[&] { return bytesRead(ECLoadSoundFileData(lyingFlac)); }, flacBytes, flacBytes},
        {[&] { return managerRead(lyingFlac); }, flacBytes, flacBytes},
        {[&] { return bytesRead(ECLoadWavData(lyingFlac)); }, 0, flacBytes},
        {[&] { return bytesRead(ECLoadSoundFileData(lyingMp3)); }, mp3Least, mp3Most},
        {[&] { return bytesRead(ECLoadSoundFileData(headerOnly)); }, 0, 0},
    };
    // One child for all: the exit code has a bit for each case that gave the wrong size.
    const auto readAllWithinCap = [&cases] {
        capAddressSpaceGrowth(rlim_t(256) << 20);
        int wrong = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const size_t size = cases[i].read();
            if (size < cases[i].least || size > cases[i].most)
                wrong |= 1 << i;
        }
        std::exit(wrong);
    };
    EXPECT_EXIT(readAllWithinCap(), testing::ExitedWithCode(0), "");
#endif
}

// Every reader that reads a file whole, each answering the bytes it took from `path`, 0 when it
// refused it.
std::vector<std::function<size_t()>> wholeFileReaders(const std::string& path, const ECEffectLimits& limits)
{
    return {
        [=] { return bytesRead(ECLoadWavData(path, limits)); },
        [=] { return bytesRead(ECLoadExtAudioFileData(path, limits)); },
        [=] {
            NVAudioData data;
            return MyGetOpenALAudioData(path, data, limits) ? data.bytes.size() : 0;
        },
    };
}

// Decoded samples stop at the cap: a file holding exactly the cap loads, one holding a frame more
// is refused with the reason, by each reader that reads files whole.
TEST(SoundFileReader, SamplesPastTheCapAreRefused)
{
    SoundFixtures files;
    // Not a whole number of pieces: the cap is found inside one.
    const ECEffectLimits limits{kECMaxEffectFileBytes, 100000};
    const std::string path = files.writeShorts("long.wav", kWav16, 1, 44100, int(limits.sampleBytes / 2) + 1);
    const std::vector<std::function<size_t()>> readers = wholeFileReaders(path, limits);
    for (const auto& read : readers) {
        CaptureLog log;
        EXPECT_EQ(read(), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(path + ": more than 100000 bytes of samples")) << log.lines()[0];
    }
    // The header still counts the last frame; libsndfile stops where the file does.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2);
    for (const auto& read : readers)
        EXPECT_EQ(read(), limits.sampleBytes);
}

// A file is read only when it has at most the file cap, by each reader that reads files whole: one
// byte past it, the file is refused unread with the reason.
TEST(SoundFileReader, FilesPastTheFileCapAreRefused)
{
    SoundFixtures files;
    const std::string path = files.writeShorts("short.wav", kWav16, 1, 8000, 100);
    const size_t fileBytes = size_t(std::filesystem::file_size(path));
    const struct {
        size_t fileCap;
        size_t taken;  // 0: refused
    } cases[] = {{fileBytes, 200}, {fileBytes - 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileCap);
        for (const auto& read : wholeFileReaders(path, {c.fileCap, kECMaxEffectBytes})) {
            CaptureLog log;
            EXPECT_EQ(read(), c.taken);
            const std::string refusal = path + ": larger than " + std::to_string(c.fileCap) + " bytes";
            EXPECT_EQ(log.contains(refusal), c.taken == 0) << testing::PrintToString(log.lines());
        }
    }
}

// A file holding no samples is no error: it loads as an empty effect, which OpenAL takes.
TEST(SoundFileReader, AFileWithoutSamplesLoadsEmpty)
{
    SoundFixtures files;
    const std::string wav = files.writeBytes("silent.wav", wavFile(1, 8000, 0));
    const std::string aiff = files.writeShorts("silent.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 8000, 0);
    const struct {
        std::string path;
        int32_t format;
    } cases[] = {{wav, AL_FORMAT_MONO16}, {aiff, AL_FORMAT_STEREO16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CaptureLog log;
        const std::optional<ECSoundFileData> data = ECLoadSoundFileData(c.path);
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->data.empty());
        EXPECT_EQ(data->format, c.format);
        EXPECT_EQ(data->frequency, 8000u);
        EXPECT_TRUE(log.lines().empty());
    }
    NVAudioData data;
    EXPECT_TRUE(MyGetOpenALAudioData(wav, data));
    EXPECT_TRUE(data.bytes.empty());
}

// A compressed file damaged part way decodes its first frames, then fails: nothing of it is kept.
TEST(SoundFileReader, AFileDamagedPartWayIsRefusedWhole)
{
    SoundFixtures files;
    const std::string path = files.writeDamagedFlac("damaged.flac", 8000);
    CaptureLog log;
    EXPECT_FALSE(ECLoadSoundFileData(path));
    EXPECT_TRUE(log.contains(path + ": a read error")) << testing::PrintToString(log.lines());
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
        EXPECT_FALSE(ECLoadSoundFileData(files.writeBytes(name, ogg)));
    }
    NVAudioData data;
    CaptureLog log;
    EXPECT_FALSE(MyGetOpenALAudioData(files.path("a.wav"), data));
    EXPECT_TRUE(log.contains("MyGetOpenALAudioData: AudioFileOpenURL FAILED"));
    EXPECT_EQ(sndFileOggOpens(), before);

    ECSndFile wav(files.writeShorts("real.wav", kWav16, 1, 8000, 10), kECMaxEffectFileBytes);
    EXPECT_NE(wav.handle(), nullptr) << "other files still open";
}

}  // namespace
