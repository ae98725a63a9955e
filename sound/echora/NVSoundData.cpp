#include "echora/NVSoundData.h"

#include "echora/ECSndFile.h"

#include "Log.h"
#include "foundation/FileSystem.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <new>

namespace {

constexpr size_t kOggChunkBytes = 4096;

int bitsOfPCM(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    default:
        return 0;
    }
}

bool isLinearPCM(int subtype)
{
    return bitsOfPCM(subtype) != 0 || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
}

bool isBigEndian(int format)
{
    const int endian = format & SF_FORMAT_ENDMASK;
    if (endian == SF_ENDIAN_BIG)
        return true;
    if (endian == SF_ENDIAN_LITTLE)
        return false;
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_AIFF || major == SF_FORMAT_CAF;
}

ALenum formatOf(int channels, int bits)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

bool checkFormat(const SF_INFO& info)
{
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (info.channels > 2) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo");
        return false;
    }
    if (info.channels < 1 || !isLinearPCM(subtype) || isBigEndian(info.format)) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData - Unsupported Format, must be little-endian PCM");
        return false;
    }
    if (bitsOfPCM(subtype) == 0) {
        lmLog("MyGetOpenALAudioData - Unsupported Format, must be 8 or 16 bit PCM\n");
        return false;
    }
    return true;
}

// Reads every sample in the file's own layout: unsigned bytes for 8 bits (OpenAL's 8-bit
// format is unsigned), host-order shorts for 16.
sf_count_t readSamples(SNDFILE* file, int subtype, std::vector<char>& bytes)
{
    if (bitsOfPCM(subtype) == 16) {
        const sf_count_t shorts = sf_read_short(file, reinterpret_cast<short*>(bytes.data()),
                                                static_cast<sf_count_t>(bytes.size() / 2));
        return shorts * 2;
    }
    const sf_count_t read = sf_read_raw(file, bytes.data(), static_cast<sf_count_t>(bytes.size()));
    if (subtype == SF_FORMAT_PCM_S8) {
        for (sf_count_t i = 0; i < read; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(bytes[static_cast<size_t>(i)] ^ 0x80);
    }
    return read;
}

struct OggFile {
    OggVorbis_File vorbis{};
    bool open = false;
    ~OggFile()
    {
        if (open)
            ov_clear(&vorbis);  // closes the FILE too
    }
};

bool fail(NVLoadFailure& failure, const char* name, const char* reason)
{
    failure = {name, reason};
    return false;
}

bool appendChunk(std::vector<char>& bytes, const char* chunk, long count, NVLoadFailure& failure)
{
    if (bytes.size() + static_cast<size_t>(count) > kECMaxUploadBytes) {
        lmLog("NVSoundEngine: Not enough memory");
        return fail(failure, "NVSoundEngine:NotEnoughMemory", "NotEnoughMemory");
    }
    try {
        bytes.insert(bytes.end(), chunk, chunk + count);
    } catch (const std::bad_alloc&) {
        lmLog("NVSoundEngine: Not enough memory");
        return fail(failure, "NVSoundEngine:NotEnoughMemory", "NotEnoughMemory");
    }
    return true;
}

} // namespace

bool MyGetOpenALAudioData(const std::string& path, NVAudioData& data)
{
    data.bytes.clear();
    ECSndFile file(path);
    if (!file.handle()) {
        lmLog("MyGetOpenALAudioData: AudioFileOpenURL FAILED, Error = %ld", static_cast<long>(file.openError()));
        return false;
    }
    const SF_INFO& info = file.info();
    if (!checkFormat(info))
        return false;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const std::optional<uint64_t> bytes = ECUploadBytes(info.frames, static_cast<uint64_t>(info.channels * bitsOfPCM(subtype) / 8));
    if (!bytes) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData: AudioFileGetProperty(kAudioFilePropertyAudioDataByteCount) FAILED, Error = %ld",
              static_cast<long>(info.frames));
        return false;
    }
    data.bytes.resize(static_cast<size_t>(*bytes));
    data.bytes.resize(static_cast<size_t>(readSamples(file.handle(), subtype, data.bytes)));
    data.rate = info.samplerate;
    data.format = formatOf(info.channels, bitsOfPCM(subtype));
    return true;
}

bool NVDecodeOggFile(const std::string& path, NVAudioData& data, NVLoadFailure& failure)
{
    data.bytes.clear();
    FILE* stream = openFileStreamForReading(path);
    if (!stream) {
        lmLog("NVSoundEngine: Could not open file");
        return fail(failure, "NVSoundEngine:InvalidOggFormat", "InvalidOggFormat");
    }
    OggFile ogg;
    if (ov_open(stream, &ogg.vorbis, nullptr, 0) < 0) {
        std::fclose(stream);  // a refused stream stays ours to close
        lmLog("NVSoundEngine: Input does not appear to be an Ogg bitstream");
        return fail(failure, "NVSoundEngine:InvalidOggFormat", "InvalidOggFormat");
    }
    ogg.open = true;
    const vorbis_info* info = ov_info(&ogg.vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 0x7FFFFFFF) {
        lmLog("NVSoundEngine: Unsupported Ogg stream: %d channels at %ld Hz", info ? info->channels : 0, info ? info->rate : 0L);
        return fail(failure, "NVSoundEngine:InvalidOggFormat", "InvalidOggFormat");
    }
    data.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    data.rate = static_cast<ALsizei>(info->rate);

    char chunk[kOggChunkBytes];
    int section = 0;
    for (;;) {
        const long count = ov_read(&ogg.vorbis, chunk, static_cast<int>(sizeof chunk), &section);
        if (count == 0)
            return true;
        if (count < 0) {
            lmLog("NVSoundEngine:Error reading buffer");
            data.bytes.clear();
            return fail(failure, "NVSoundEngine:Error reading file", "Error reading file");
        }
        if (!appendChunk(data.bytes, chunk, count, failure)) {
            data.bytes.clear();
            return false;
        }
    }
}
