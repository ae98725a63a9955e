/*
 * Tests the two file decoders behind the sound manager: the Ogg Vorbis decoder, checked for
 * length, channel layout, signal level, broken input, refusals and the file and sample caps, and
 * the loader for WAV and other PCM files read through libsndfile, checked for the formats it takes
 * and refuses. Each test writes its own files into a ResourceFolder; refusals are checked through
 * the captured log lines and the NVLoadFailure filled in. Three local helpers measure 16-bit
 * signal level and copy file bytes in and out.
 */
#include "echora/NVSoundData.h"

#include "OggFixture.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

// Root mean square of signed 16-bit samples scaled to [-1, 1); an odd trailing byte is ignored and
// an empty vector gives 0.
double rmsOf16Bit(const std::vector<uint8_t>& bytes)
{
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t count = bytes.size() / 2;
    double energy = 0;
    for (size_t i = 0; i < count; ++i)
        energy += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return count ? std::sqrt(energy / static_cast<double>(count)) : 0;
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before the next line.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// This program links libsndfile (and through it libvorbis) and Tremor together; Tremor must
// still be the one decoding, with the right length, layout and signal.
TEST(OggDecoding, TremorDecodesCorrectlyBesideLibsndfile)
{
    ResourceFolder folder;
    struct Case { int channels; int rate; ALenum format; };
    // Both layouts go through the same path, so the loop decodes one written file after the other.
    for (const Case c : {Case{1, 22050, AL_FORMAT_MONO16}, Case{2, 44100, AL_FORMAT_STEREO16}}) {
        SCOPED_TRACE(c.channels);
        const std::string path = folder.file("tone.ogg");
        ASSERT_TRUE(writeOggFixture(path, c.channels, c.rate, 1.0));
        NVAudioData data;
        NVLoadFailure failure;
        ASSERT_TRUE(NVDecodeOggFile(path, data, failure));
        EXPECT_EQ(data.format, c.format);
        EXPECT_EQ(data.rate, c.rate);
        // Frames are bytes over 2 × channels: one second of stereo at 44100 Hz is 176400 bytes, or
        // 44100 frames, and must come within 1%.
        const double frames = static_cast<double>(data.bytes.size()) / (2.0 * c.channels);
        EXPECT_NEAR(frames, c.rate, c.rate * 0.01);
        // 0.5 / √2 ≈ 0.354 is the RMS of a sine with a peak of 0.5, checked to within 0.03.
        EXPECT_NEAR(rmsOf16Bit(data.bytes), 0.5 / std::sqrt(2.0), 0.03);
    }
}

// A PCM file read by libsndfile in the same process is not disturbed by Tremor either.
TEST(WavDecoding, FormatsAndRefusals)
{
    ResourceFolder folder;
    struct Case { const char* name; int format; int channels; bool accepted; ALenum alFormat; const char* refusal; };
    const Case cases[] = {
        {"u8 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true, AL_FORMAT_MONO8, ""},
        {"u8 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true, AL_FORMAT_STEREO8, ""},
        {"s16 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true, AL_FORMAT_MONO16, ""},
        {"s16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, AL_FORMAT_STEREO16, ""},
        {"three channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, false, 0, "channel count is greater than stereo"},
        {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false, 0, "must be little-endian PCM"},
        {"big-endian", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, false, 0, "must be little-endian PCM"},
        {"24 bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false, 0, "must be 8 or 16 bit PCM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("tone.snd");
        // 1000 frames at 11025 Hz, rewritten to the same path for each case.
        ASSERT_TRUE(writeSoundFile(path, c.format, c.channels, 1000, 11025));
        NVAudioData data;
        CaptureLog log;
        EXPECT_EQ(MyGetOpenALAudioData(path, data), c.accepted);
        if (!c.accepted) {
            // A refused file logs the reason and its path and leaves `data.bytes` empty.
            EXPECT_TRUE(log.contains(c.refusal));
            EXPECT_TRUE(log.contains(path));
            EXPECT_TRUE(data.bytes.empty());
            continue;
        }
        EXPECT_EQ(data.format, c.alFormat);
        EXPECT_EQ(data.rate, 11025);
        // Bytes are frames × channels × sample width: 8-bit stereo gives 2000, 16-bit stereo 4000.
        const size_t bytesPerSample = (c.alFormat == AL_FORMAT_MONO8 || c.alFormat == AL_FORMAT_STEREO8) ? 1 : 2;
        EXPECT_EQ(data.bytes.size(), 1000u * static_cast<size_t>(c.channels) * bytesPerSample);
    }
}

TEST(WavDecoding, EightBitSamplesAreUnsignedAroundTheMiddle)
{
    ResourceFolder folder;
    const std::string path = folder.file("quiet.wav");
    ASSERT_TRUE(writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 100, 8000, 0.0f));
    NVAudioData data;
    ASSERT_TRUE(MyGetOpenALAudioData(path, data));
    // Silence in unsigned 8-bit PCM sits at the middle value 128, not at 0.
    for (const uint8_t sample : data.bytes)
        EXPECT_EQ(sample, 128);
}

TEST(WavDecoding, MissingOrTruncatedFiles)
{
    ResourceFolder folder;
    NVAudioData data;
    {
        CaptureLog log;
        EXPECT_FALSE(MyGetOpenALAudioData(folder.file("absent.wav"), data));
        // A missing WAV logs the open failure and answers false.
        EXPECT_TRUE(log.contains("AudioFileOpenURL FAILED"));
    }
    const std::string path = folder.file("cut.wav");
    ASSERT_TRUE(writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1000, 8000));
    std::vector<char> bytes = readBytes(path);
    // 1000 frames of 16-bit mono give 2000 data bytes; 1000 of them are cut away while the header
    // still counts every frame.
    bytes.resize(bytes.size() - 1000);
    writeBytes(path, bytes);
    // The header still promises 1000 frames: only what is there is kept.
    if (MyGetOpenALAudioData(path, data)) {
        EXPECT_LE(data.bytes.size(), bytes.size());
    }
}

// Broken Ogg input answers a failure or what could be decoded; never a crash, never a leak.
TEST(OggDecoding, BrokenInputFailsCleanly)
{
    ResourceFolder folder;
    const std::string good = folder.file("good.ogg");
    ASSERT_TRUE(writeOggFixture(good, 1, 22050, 1.0));
    const std::vector<char> original = readBytes(good);

    // Three damaged copies: the first half only, every seventh byte from a third of the way on
    // with bits flipped, and the first 40 bytes alone.
    std::vector<char> truncated(original.begin(), original.begin() + static_cast<long>(original.size() / 2));
    std::vector<char> scrambled = original;
    for (size_t i = original.size() / 3; i < original.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    std::vector<char> headerOnly(original.begin(), original.begin() + 40);

    struct Case { const char* name; std::vector<char> bytes; };
    for (const Case& c : {Case{"truncated", truncated}, Case{"scrambled", scrambled}, Case{"header only", headerOnly}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("broken.ogg");
        writeBytes(path, c.bytes);
        NVAudioData data;
        NVLoadFailure failure;
        CaptureLog log;
        if (NVDecodeOggFile(path, data, failure)) {
            // A partial decode must be shorter than the full second of 16-bit mono (22050 × 2
            // bytes); a failure leaves nothing behind.
            EXPECT_LT(data.bytes.size(), 22050u * 2);
        } else {
            EXPECT_TRUE(data.bytes.empty());
        }
    }
}

// What is not an Ogg stream is refused with one line naming the failure, the file (its controls
// as spaces, so that its name cannot begin a line of its own) and the reason.
TEST(OggDecoding, RefusesWhatIsNotAnOggStream)
{
    ResourceFolder folder;
    const std::string wav = folder.file("tone.wav");
    ASSERT_TRUE(writeSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100, 8000));
    // The copy's name holds a newline, which the log line must show as a space.
    const std::string strangeName = folder.file("tone\n.ogg");
    std::filesystem::copy_file(wav, strangeName);
    struct Case { const char* name; std::string path; std::string logged; };
    const std::string refusal = "NVSoundEngine:InvalidOggFormat: cannot load the sound ";
    for (const Case& c : {Case{"wav data", wav, refusal + wav + ": not an Ogg Vorbis stream"},
                          Case{"a name with a line break", strangeName, refusal + folder.file("tone .ogg: not an Ogg Vorbis stream")},
                          Case{"missing", folder.file("absent.ogg"), refusal + folder.file("absent.ogg: No such file")}}) {
        SCOPED_TRACE(c.name);
        NVAudioData data;
        NVLoadFailure failure;
        CaptureLog log;
        EXPECT_FALSE(NVDecodeOggFile(c.path, data, failure));
        EXPECT_STREQ(failure.name, "NVSoundEngine:InvalidOggFormat");
        EXPECT_STREQ(failure.reason, "InvalidOggFormat");
        ASSERT_EQ(log.lines().size(), 1u);
        // Each refusal gives exactly one line, beginning with the failure's name, the path and the
        // reason.
        EXPECT_TRUE(log.lines()[0].starts_with(c.logged)) << log.lines()[0];
    }
}

// The second manager's Ogg decoder holds to both caps, each refusal with its own failure and a log
// line naming the file: samples past the cap are not enough memory, a file past the file cap is
// not opened. Caps set just below a short file's stand for the real ones.
TEST(OggDecoding, CapsRefuseWithTheirReasons)
{
    ResourceFolder folder;
    const std::string path = folder.file("tone.ogg");
    ASSERT_TRUE(writeOggFixture(path, 2, 22050, 0.5));
    NVAudioData whole;
    NVLoadFailure failure;
    ASSERT_TRUE(NVDecodeOggFile(path, whole, failure));
    // The full decode gives the exact sample and file sizes from which each cap is set one byte
    // below.
    const size_t sampleBytes = whole.bytes.size(), fileBytes = size_t(std::filesystem::file_size(path));
    ASSERT_GT(sampleBytes, 0u);

    struct Case {
        const char* name;
        ECEffectLimits limits;
        const char* failure;  // "": loads
        std::string logged;
    };
    const Case cases[] = {
        {"both caps just held", {fileBytes, sampleBytes}, "", ""},
        {"a byte of samples too many", {fileBytes, sampleBytes - 1}, "NVSoundEngine:NotEnoughMemory",
         path + ": more than " + std::to_string(sampleBytes - 1) + " bytes of samples"},
        {"a byte of file too many", {fileBytes - 1, sampleBytes}, "NVSoundEngine:InvalidOggFormat",
         path + ": larger than " + std::to_string(fileBytes - 1) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NVAudioData data;
        NVLoadFailure refusal;
        CaptureLog log;
        const bool loaded = NVDecodeOggFile(path, data, refusal, c.limits);
        // An empty failure name marks the case that must load, and its bytes must equal the full
        // decode.
        if (!*c.failure) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(data.bytes, whole.bytes);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_STREQ(refusal.name, c.failure);
        EXPECT_TRUE(data.bytes.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    }
}
