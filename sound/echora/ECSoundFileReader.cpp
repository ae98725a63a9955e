#include "echora/ECSoundFileReader.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Closes the file on every way out.
struct SoundFile {
    explicit SoundFile(const std::string& path) { handle = sf_open(path.c_str(), SFM_READ, &info); }
    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SNDFILE* handle = nullptr;
    SF_INFO info{};
};

// OpenAL takes a signed 32-bit size; larger files would wrap the count.
constexpr uint64_t kMaxBytes = std::numeric_limits<int32_t>::max();

bool isEightBit(int subtype) { return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8; }

bool isLittleEndianPcm(const SoundFile& file)
{
    int subtype = file.info.format & SF_FORMAT_SUBMASK;
    if (!isEightBit(subtype) && subtype != SF_FORMAT_PCM_16)
        return false;
    if ((file.info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG)
        return false;
    return sf_command(file.handle, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_FALSE;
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
    SoundFile file(path);
    if (!file.handle || file.info.channels < 1 || file.info.channels > 2 || !isLittleEndianPcm(file))
        return {};
    int subtype = file.info.format & SF_FORMAT_SUBMASK;
    uint64_t bytesPerFrame = uint64_t(file.info.channels) * (isEightBit(subtype) ? 1 : 2);
    uint64_t bytes = uint64_t(std::max<sf_count_t>(file.info.frames, 0)) * bytesPerFrame;
    if (bytes > kMaxBytes)
        return {};

    ECSoundFileData result;
    result.data = zeroedBlock(bytes);
    sf_count_t read = sf_read_raw(file.handle, result.data.get(), sf_count_t(bytes));
    if (read < 0)
        return {};
    // OpenAL's 8-bit formats are unsigned; signed 8-bit samples would play as noise.
    if (subtype == SF_FORMAT_PCM_S8)
        for (sf_count_t i = 0; i < read; ++i)
            result.data[i] ^= 0x80;
    result.size = uint32_t(read);
    result.format = AL_FORMAT_MONO8 + (file.info.channels > 1 ? 2 : 0) + (isEightBit(subtype) ? 0 : 1);
    result.frequency = uint32_t(file.info.samplerate);
    return result;
}

ECSoundFileData ECLoadExtAudioFileData(const std::string& path)
{
    SoundFile file(path);
    if (!file.handle || file.info.channels < 1 || file.info.channels > 2)
        return {};
    // Ogg is decoded by the streaming reader only; its Vorbis library must not be mixed in here.
    if ((file.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
        return {};
    uint64_t bytesPerFrame = 2 * uint64_t(file.info.channels);
    uint64_t frames = uint64_t(std::max<sf_count_t>(file.info.frames, 0));
    if (frames * bytesPerFrame > kMaxBytes)
        return {};

    ECSoundFileData result;
    result.data = zeroedBlock(frames * bytesPerFrame);
    auto* samples = reinterpret_cast<short*>(result.data.get());
    sf_count_t read = sf_readf_short(file.handle, samples, sf_count_t(frames));
    if (read < 0 || sf_error(file.handle) != SF_ERR_NO_ERROR)
        return {};
    result.size = uint32_t(uint64_t(read) * bytesPerFrame);
    result.format = file.info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    result.frequency = uint32_t(file.info.samplerate);
    return result;
}
