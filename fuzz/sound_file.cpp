// Sound files from arbitrary bytes through every reader: the effects engine's WAV and
// converting readers, the second manager's PCM reader and its Tremor decoder. Whatever a reader
// answers must be whole: as many bytes as it says, in one of OpenAL's four PCM formats.
#include "echora/ECSoundFileReader.h"
#include "echora/NVSoundData.h"

#include "Log.h"

#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Kept for the whole run (never destroyed), so the exit handler can still remove the folder.
const std::string& soundPath()
{
    static const std::string* path = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fuzz-sound-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return new std::string((folder / "input").string());
    }();
    static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(std::filesystem::path(*path).parent_path()); }), true);
    (void)cleanup;
    return *path;
}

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

void checkEngineRead(const ECSoundFileData& read)
{
    if (!read.data)
        return;
    if (!isPCMFormat(read.format))
        std::abort();
    (void)checksum(read.data.get(), read.size);
}

void checkManagerRead(bool ok, const NVAudioData& read)
{
    if (!ok)
        return;
    if (!isPCMFormat(read.format) || read.rate < 0)
        std::abort();
    (void)checksum(read.bytes.data(), read.bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (lmSetLogSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string& path = soundPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    checkEngineRead(ECLoadWavData(path));
    checkEngineRead(ECLoadExtAudioFileData(path));
    NVAudioData pcm;
    checkManagerRead(MyGetOpenALAudioData(path, pcm), pcm);
    NVAudioData ogg;
    NVLoadFailure failure;
    checkManagerRead(NVDecodeOggFile(path, ogg, failure), ogg);
    return 0;
}
