#include "echora/ECSoundFileReader.h"

#include "echora/ECPcmCollector.h"
#include "echora/ECSndFile.h"

#include "Log.h"

#include <AL/al.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// A multiple of every frame a raw read takes whole (1, 2 or 4 bytes).
constexpr size_t kPieceBytes = 64 * 1024;

bool isEightBit(int subtype) { return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8; }

bool isLittleEndianPcm(const ECSndFile& file)
{
    int subtype = file.info().format & SF_FORMAT_SUBMASK;
    if (!isEightBit(subtype) && subtype != SF_FORMAT_PCM_16)
        return false;
    if ((file.info().format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG)
        return false;
    return sf_command(file.handle(), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_FALSE;
}

bool hasWavExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (extension.empty())
        return true;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".wav";
}

std::nullopt_t refuse(const std::string& path, const std::string& reason)
{
    lmLog("Echora: cannot load the sound %s: %s", lmLoggablePath(path).c_str(), lmLoggable(reason).c_str());
    return std::nullopt;
}

// Why the file cannot give an effect OpenAL plays, or "" when it can. libsndfile itself refuses
// a rate below 1 Hz.
std::string layoutProblem(const ECSndFile& file)
{
    if (!file.handle())
        return file.openFailure();
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.channels > 2)
        return lmFormat("%d channels, not mono or stereo", info.channels);
    return {};
}

// The samples `readPiece` yields, with the file's rate and OpenAL's format for them, or a refusal;
// `outOfMemory` tells whether memory ran out for them.
std::optional<ECSoundFileData> collect(const std::string& path, const ECSndFile& file, int32_t format,
                                       const ECEffectLimits& limits, const ECPieceReader& readPiece, bool& outOfMemory)
{
    ECSoundFileData result;
    const ECCollectEnd end = ECCollectPcm(result.data, kPieceBytes, limits.sampleBytes, readPiece);
    outOfMemory = end == ECCollectEnd::NoMemory;
    if (end != ECCollectEnd::Whole)
        return refuse(path, ECCollectFailure(end, limits.sampleBytes));
    result.format = format;
    result.frequency = uint32_t(file.info().samplerate);
    return result;
}

// 8- or 16-bit little-endian PCM, samples kept as they are but for signed 8-bit ones.
std::optional<ECSoundFileData> readWav(const std::string& path, const ECSndFile& file, const ECEffectLimits& limits,
                                       bool& outOfMemory)
{
    if (std::string problem = layoutProblem(file); !problem.empty())
        return refuse(path, problem);
    if (!isLittleEndianPcm(file))
        return refuse(path, "not 8- or 16-bit little-endian PCM");
    const int channels = file.info().channels;
    const int subtype = file.info().format & SF_FORMAT_SUBMASK;
    std::optional<ECSoundFileData> result =
        collect(path, file, AL_FORMAT_MONO8 + (channels > 1 ? 2 : 0) + (isEightBit(subtype) ? 0 : 1), limits,
                [&](uint8_t* into, size_t most) { return sf_read_raw(file.handle(), into, sf_count_t(most)); }, outOfMemory);
    // OpenAL's 8-bit formats are unsigned; signed 8-bit samples would play as noise.
    if (result && subtype == SF_FORMAT_PCM_S8)
        for (uint8_t& sample : result->data)
            sample ^= 0x80;
    return result;
}

// Any layout libsndfile reads, converted to 16-bit signed native PCM.
std::optional<ECSoundFileData> readConverted(const std::string& path, const ECSndFile& file, const ECEffectLimits& limits,
                                             bool& outOfMemory)
{
    if (std::string problem = layoutProblem(file); !problem.empty())
        return refuse(path, problem);
    const int channels = file.info().channels;
    const size_t bytesPerFrame = 2 * size_t(channels);
    return collect(path, file, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, limits, [&](uint8_t* into, size_t most) -> int64_t {
        const sf_count_t frames = sf_readf_short(file.handle(), reinterpret_cast<short*>(into), sf_count_t(most / bytesPerFrame));
        return sf_error(file.handle()) == SF_ERR_NO_ERROR ? frames * sf_count_t(bytesPerFrame) : -1;
    }, outOfMemory);
}

// readWav or readConverted.
using FileReader = std::optional<ECSoundFileData> (*)(const std::string& path, const ECSndFile& file,
                                                      const ECEffectLimits& limits, bool& outOfMemory);

// Reads the file at `path` with `reader`; when that gives nothing, tells `failure` whether the
// system or the file failed it. Memory that ran out for the samples is the system's failure.
std::optional<ECSoundFileData> readWithFailure(const std::string& path, const ECEffectLimits& limits,
                                               ECSoundFileFailure* failure, FileReader reader)
{
    const ECSndFile file(path, limits.fileBytes);
    bool outOfMemory = false;
    std::optional<ECSoundFileData> read = reader(path, file, limits, outOfMemory);
    if (!read && failure)
        *failure = outOfMemory || file.failedBySystem() ? ECSoundFileFailure::TheSystem : ECSoundFileFailure::TheFile;
    return read;
}

}  // namespace

std::optional<ECSoundFileData> ECLoadSoundFileData(const std::string& path, const ECEffectLimits& limits,
                                                   ECSoundFileFailure* failure)
{
    return hasWavExtension(path) ? ECLoadWavData(path, limits, failure) : ECLoadExtAudioFileData(path, limits, failure);
}

std::optional<ECSoundFileData> ECLoadWavData(const std::string& path, const ECEffectLimits& limits, ECSoundFileFailure* failure)
{
    return readWithFailure(path, limits, failure, readWav);
}

std::optional<ECSoundFileData> ECLoadExtAudioFileData(const std::string& path, const ECEffectLimits& limits,
                                                      ECSoundFileFailure* failure)
{
    return readWithFailure(path, limits, failure, readConverted);
}
