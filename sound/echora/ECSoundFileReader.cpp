#include "echora/ECSoundFileReader.h"

#include "echora/ECSndFile.h"

#include <AL/al.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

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

std::unique_ptr<uint8_t[]> zeroedBlock(uint64_t bytes)
{
    auto block = std::make_unique_for_overwrite<uint8_t[]>(std::max<uint64_t>(bytes, 1));
    std::memset(block.get(), 0, std::max<uint64_t>(bytes, 1));
    return block;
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

}  // namespace

ECSoundFileData ECLoadSoundFileData(const std::string& path)
{
    return hasWavExtension(path) ? ECLoadWavData(path) : ECLoadExtAudioFileData(path);
}

ECSoundFileData ECLoadWavData(const std::string& path)
{
    ECSndFile file(path);
    const SF_INFO& info = file.info();
    if (!file.handle() || info.channels < 1 || info.channels > 2 || !isLittleEndianPcm(file))
        return {};
    int subtype = info.format & SF_FORMAT_SUBMASK;
    std::optional<uint64_t> bytes = ECUploadBytes(info.frames, uint64_t(info.channels) * (isEightBit(subtype) ? 1 : 2));
    if (!bytes)
        return {};

    ECSoundFileData result;
    result.data = zeroedBlock(*bytes);
    sf_count_t read = sf_read_raw(file.handle(), result.data.get(), sf_count_t(*bytes));
    if (read < 0)
        return {};
    // OpenAL's 8-bit formats are unsigned; signed 8-bit samples would play as noise.
    if (subtype == SF_FORMAT_PCM_S8)
        for (sf_count_t i = 0; i < read; ++i)
            result.data[i] ^= 0x80;
    result.size = uint32_t(read);
    result.format = AL_FORMAT_MONO8 + (info.channels > 1 ? 2 : 0) + (isEightBit(subtype) ? 0 : 1);
    result.frequency = uint32_t(info.samplerate);
    return result;
}

ECSoundFileData ECLoadExtAudioFileData(const std::string& path)
{
    ECSndFile file(path);
    const SF_INFO& info = file.info();
    if (!file.handle() || info.channels < 1 || info.channels > 2)
        return {};
    uint64_t bytesPerFrame = 2 * uint64_t(info.channels);
    std::optional<uint64_t> bytes = ECUploadBytes(info.frames, bytesPerFrame);
    if (!bytes)
        return {};

    ECSoundFileData result;
    result.data = zeroedBlock(*bytes);
    auto* samples = reinterpret_cast<short*>(result.data.get());
    sf_count_t read = sf_readf_short(file.handle(), samples, info.frames);
    if (read < 0 || sf_error(file.handle()) != SF_ERR_NO_ERROR)
        return {};
    result.size = uint32_t(uint64_t(read) * bytesPerFrame);
    result.format = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    result.frequency = uint32_t(info.samplerate);
    return result;
}
