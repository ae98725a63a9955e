/*
 * Decodes whole sound files into one byte vector for alBufferData. The WAV road opens the file
 * through ECSndFile, refuses layouts OpenAL cannot take as they are, and reads samples in 64 KiB
 * pieces. The Ogg road opens through ECOggFile and reads 4096-byte chunks with ov_read. Both roads
 * hand their reader to ECCollectPcm, which fills data.bytes under limits.sampleBytes and reports
 * how collection ended. Only an end of Whole counts as success.
 */
#include "echora/NVSoundData.h"

#include "echora/ECOggFile.h"
#include "echora/ECSndFile.h"

#include "Log.h"

namespace {

// Number of bytes offered to each ov_read call.
constexpr size_t kOggChunkBytes = 4096;
// A multiple of every frame a raw read takes whole (1, 2 or 4 bytes).
constexpr size_t kPcmPieceBytes = 64 * 1024;

// Answers 8 or 16 for the sample widths OpenAL takes directly and 0 for every other subtype. That
// includes 24 and 32-bit PCM, which isLinearPCM still recognises so that checkFormat logs them
// under the 8-or-16-bit message.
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

// An explicit endian flag decides. With the file's default endianness, AIFF and CAF count as
// big-endian and every other major type, WAV included, counts as little-endian.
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

// Reached only after checkFormat, so channels is 1 or 2 and bits is 8 or 16; any width other than
// 8 is taken as 16.
ALenum formatOf(int channels, int bits)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// The checks run in order. A 3-channel file is refused for its channel count even if it is also
// not PCM, and a little-endian 24-bit mono file passes the second check but fails the third.
bool checkFormat(const SF_INFO& info, const std::string& path)
{
    const std::string file = lmLoggablePath(path);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (info.channels > 2) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo: %s", file.c_str());
        return false;
    }
    if (info.channels < 1 || !isLinearPCM(subtype) || isBigEndian(info.format)) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData - Unsupported Format, must be little-endian PCM: %s", file.c_str());
        return false;
    }
    if (bitsOfPCM(subtype) == 0) {
        lmLog("MyGetOpenALAudioData - Unsupported Format, must be 8 or 16 bit PCM: %s", file.c_str());
        return false;
    }
    return true;
}

// Reads one piece of samples in the file's own layout: unsigned bytes for 8 bits (OpenAL's 8-bit
// format is unsigned), host-order shorts for 16. Answers the bytes read.
int64_t readSamples(SNDFILE* file, int subtype, uint8_t* into, size_t most)
{
    // Counts in frames of shorts, which sf_read_short delivers in host order: most = 65536 asks
    // for 32768 shorts, and 32000 shorts read answers 64000 bytes.
    if (bitsOfPCM(subtype) == 16)
        return sf_read_short(file, reinterpret_cast<short*>(into), static_cast<sf_count_t>(most / 2)) * 2;
    const sf_count_t read = sf_read_raw(file, into, static_cast<sf_count_t>(most));
    // sf_read_raw gives the file's bytes untouched. Flipping the top bit turns signed 8-bit into
    // unsigned: -128 (0x80) becomes 0, and 0 becomes 128.
    if (subtype == SF_FORMAT_PCM_S8) {
        for (sf_count_t i = 0; i < read; ++i)
            into[i] ^= 0x80;
    }
    return read;
}

// Failure kinds of the Ogg road; each pairs the name written first in the log with a short reason.
constexpr NVLoadFailure kInvalidOggFormat{"NVSoundEngine:InvalidOggFormat", "InvalidOggFormat"};
constexpr NVLoadFailure kErrorReadingFile{"NVSoundEngine:Error reading file", "Error reading file"};
constexpr NVLoadFailure kNotEnoughMemory{"NVSoundEngine:NotEnoughMemory", "NotEnoughMemory"};

// Logs the refusal of the file at `path` as one line, the failure's name first, and answers false
// with `failure` set to `kind`.
bool fail(NVLoadFailure& failure, const NVLoadFailure& kind, const std::string& path, const std::string& reason)
{
    lmLog("%s: cannot load the sound %s: %s", kind.name, lmLoggablePath(path).c_str(), lmLoggable(reason).c_str());
    failure = kind;
    return false;
}

} // namespace

bool MyGetOpenALAudioData(const std::string& path, NVAudioData& data, const ECEffectLimits& limits)
{
    // Cleared first so that a refusal leaves `data` empty even when the caller reuses the struct.
    data.bytes.clear();
    ECSndFile file(path, limits.fileBytes);
    if (!file.handle()) {
        lmLog("MyGetOpenALAudioData: AudioFileOpenURL FAILED, Error = %ld: %s: %s", static_cast<long>(file.openError()),
              lmLoggablePath(path).c_str(), lmLoggable(file.openFailure()).c_str());
        return false;
    }
    const SF_INFO& info = file.info();
    if (!checkFormat(info, path))
        return false;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    // The reader keeps using the handle that is still open; ECCollectPcm decides how often it is
    // called, against the sampleBytes cap.
    const ECCollectEnd end = ECCollectPcm(data.bytes, kPcmPieceBytes, limits.sampleBytes, [&](uint8_t* into, size_t most) {
        return readSamples(file.handle(), subtype, into, most);
    });
    // Any end other than Whole refuses the file, and rate and format are left as they were.
    if (end != ECCollectEnd::Whole) {
        lmLog("NVSoundEngine#MyGetOpenALAudioData: cannot read %s: %s", lmLoggablePath(path).c_str(),
              ECCollectFailure(end, limits.sampleBytes).c_str());
        return false;
    }
    data.rate = info.samplerate;
    data.format = formatOf(info.channels, bitsOfPCM(subtype));
    return true;
}

bool NVDecodeOggFile(const std::string& path, NVAudioData& data, NVLoadFailure& failure, const ECEffectLimits& limits)
{
    data.bytes.clear();
    ECOggFile ogg(path, limits.fileBytes);
    if (!ogg.openFailure().empty())
        return fail(failure, kInvalidOggFormat, path, ogg.openFailure());
    OggVorbis_File* vorbis = ogg.vorbis();
    if (!vorbis)
        return fail(failure, kInvalidOggFormat, path, "not an Ogg Vorbis stream");
    const vorbis_info* info = ov_info(vorbis, -1);
    // vorbis_info holds the rate as a long. Bounding it by the largest 32-bit int lets the cast to
    // ALsizei below keep its value.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 0x7FFFFFFF) {
        return fail(failure, kInvalidOggFormat, path,
                    lmFormat("%d channels at %ld Hz, not mono or stereo", info ? info->channels : 0, info ? info->rate : 0L));
    }
    // Unlike the WAV road, format and rate are set before decoding, so a later failure leaves them
    // filled in.
    data.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    data.rate = static_cast<ALsizei>(info->rate);

    const ECCollectEnd end = ECCollectPcm(data.bytes, kOggChunkBytes, limits.sampleBytes, [&](uint8_t* into, size_t most) -> int64_t {
        // ov_read reports the logical bitstream it read from through `section`; that value is not
        // used.
        int section = 0;
        return ov_read(vorbis, reinterpret_cast<char*>(into), static_cast<int>(most), &section);
    });
    // A read error maps to kErrorReadingFile, and every other end short of Whole maps to
    // kNotEnoughMemory.
    if (end != ECCollectEnd::Whole)
        return fail(failure, end == ECCollectEnd::ReadError ? kErrorReadingFile : kNotEnoughMemory, path,
                    ECCollectFailure(end, limits.sampleBytes));
    return true;
}
