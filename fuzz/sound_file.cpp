// Sound files from arbitrary bytes through every reader: the effects engine's WAV and
// converting readers, the second manager's PCM reader and its Tremor decoder. Whatever a reader
// answers must be whole: as many bytes as it says, in one of OpenAL's four PCM formats, within
// the cap on a sound effect.
#include "FuzzSupport.h"

#include "echora/ECPcmCollector.h"
#include "echora/ECSoundFileReader.h"
#include "echora/NVSoundData.h"

#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool isPCMFormat(int format)
{
    return format == AL_FORMAT_MONO8 || format == AL_FORMAT_MONO16 || format == AL_FORMAT_STEREO8 || format == AL_FORMAT_STEREO16;
}

// Reads every byte, so the sanitizer sees a block shorter than its size.
unsigned checksum(const void* bytes, size_t size)
{
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<const unsigned char*>(bytes)[i];
    return sum;
}

// Small caps keep every input quick: a cap is found the same way at any size.
constexpr ECEffectLimits kLimits{size_t(1) << 20, size_t(1) << 20};

void checkEngineRead(const std::optional<ECSoundFileData>& read)
{
    if (!read)
        return;
    if (!isPCMFormat(read->format) || read->data.size() > kLimits.sampleBytes)
        std::abort();
    (void)checksum(read->data.data(), read->data.size());
}

void checkManagerRead(bool ok, const NVAudioData& read)
{
    if (!ok)
        return;
    if (!isPCMFormat(read.format) || read.rate < 0 || read.bytes.size() > kLimits.sampleBytes)
        std::abort();
    (void)checksum(read.bytes.data(), read.bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    static const std::string path = fuzz::scratchPath("sound");
    fuzz::writeFile(path, data, size);

    checkEngineRead(ECLoadWavData(path, kLimits));
    checkEngineRead(ECLoadExtAudioFileData(path, kLimits));
    NVAudioData pcm;
    checkManagerRead(MyGetOpenALAudioData(path, pcm, kLimits), pcm);
    NVAudioData ogg;
    NVLoadFailure failure;
    checkManagerRead(NVDecodeOggFile(path, ogg, failure, kLimits), ogg);
    return 0;
}
