/*
 * Tests ECStreamDecoder, which opens a sound file by path and reads it as interleaved 16-bit
 * frames, chunk by chunk, with seeking. One test reads WAV, AIFF and Ogg files of a known shape:
 * whole, after a seek near the end, and after a seek past the end. The other checks that files the
 * decoder cannot play give null and exactly one log line naming the path and the reason.
 */
#include "../manager/OggFixture.h"
#include "AudioFixture.h"

#include "echora/ECStreamDecoder.h"

namespace {

// Reads the whole file in chunks; answers the frames read.
int64_t drain(ECStreamDecoder& decoder)
{
    // The chunk holds 1000 frames of every channel, since read takes a frame count and fills
    // interleaved samples.
    std::vector<int16_t> chunk(size_t(1000 * decoder.channels()));
    int64_t total = 0;
    // The loop stops at the first answer of 0 or less, so an error ends it just as the end of the
    // file does.
    for (int64_t got; (got = decoder.read(chunk.data(), 1000)) > 0;)
        total += got;
    return total;
}

TEST(StreamDecoderTest, ReadsWavAndOggInChunksAndSeeks)
{
    SoundFixtures files;
    struct Case {
        std::string path;
        int channels;
    };
    // 11025 frames at 22050 Hz is half a second, the length of the 0.5 s Ogg files, so every case
    // shares one frame count.
    const Case cases[] = {
        {files.writeShorts("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025), 1},
        {files.writeShorts("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 22050, 11025), 2},
        {files.writeShorts("stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 22050, 11025), 2},
        {files.path("mono.ogg"), 1},
        {files.path("stereo.ogg"), 2},
    };
    // The Ogg files are written after their paths were put into the cases, and before any case is
    // opened.
    ASSERT_TRUE(writeOggFixture(files.path("mono.ogg"), 1, 22050, 0.5));
    ASSERT_TRUE(writeOggFixture(files.path("stereo.ogg"), 2, 22050, 0.5));
    for (const Case& c : cases) {
        std::unique_ptr<ECStreamDecoder> decoder = ECStreamDecoder::open(c.path);
        ASSERT_TRUE(decoder) << c.path;
        EXPECT_EQ(decoder->channels(), c.channels) << c.path;
        EXPECT_EQ(decoder->rate(), 22050) << c.path;
        EXPECT_EQ(decoder->frames(), 11025) << c.path;
        EXPECT_EQ(drain(*decoder), 11025) << c.path;
        EXPECT_EQ(decoder->read(nullptr, 0), 0) << "nothing more at the end";
        ASSERT_TRUE(decoder->seek(10000)) << c.path;
        // A seek to frame 10000 leaves 11025 - 10000 = 1025 frames.
        EXPECT_EQ(drain(*decoder), 1025) << c.path;
        // A seek to frame 2^40 is far past 11025 and still succeeds.
        ASSERT_TRUE(decoder->seek(int64_t(1) << 40)) << "a seek past the end stops at the end";
        EXPECT_EQ(drain(*decoder), 0) << c.path;
    }
}

TEST(StreamDecoderTest, RefusesWhatItCannotPlay)
{
    SoundFixtures files;
    // Each refusal is one log line with the file and the reason from the decoder that had its say.
    const std::pair<std::string, const char*> refused[] = {
        {files.writeShorts("surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 22050, 100), "3 channels"},
        {files.writeBytes("junk.ogg", {'O', 'g', 'g', 'S', 0, 0, 0, 0}), "not an Ogg Vorbis stream"},
        {files.writeBytes("junk.wav", {'R', 'I', 'F', 'F'}), "Format not recognised"},
        {files.path("missing.wav"), "No such file"},
        // Caps on the file's size, found before a byte is read: no file is written out here.
        {files.writeSparse("long.wav", {}, ECStreamDecoder::kMaxFileBytes + 1), "larger than 2147483648 bytes"},
        {files.writeSparse("long.ogg", {'O', 'g', 'g', 'S'}, ECStreamDecoder::kMaxOggFileBytes + 1), "larger than 67108864 bytes"},
    };
    for (const auto& [path, reason] : refused) {
        // A fresh capture for each file, so the one-line count holds per refusal.
        CaptureLog log;
        EXPECT_EQ(ECStreamDecoder::open(path), nullptr) << path;
        ASSERT_EQ(log.lines().size(), 1u) << path;
        EXPECT_TRUE(log.contains(path + ": " + reason)) << log.lines()[0];
    }
}

}  // namespace
