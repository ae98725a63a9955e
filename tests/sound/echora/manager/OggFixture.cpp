#include "OggFixture.h"

#include "SoundFixtures.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kWriterVariable = "NV_OGG_FIXTURE_WRITE";

// The child: "path channels rate frames" in the environment, the file written before main runs.
[[maybe_unused]] const bool childWriter = [] {
    const char* request = std::getenv(kWriterVariable);
    if (!request)
        return false;
    char path[4096] = {};
    int channels = 0, rate = 0, frames = 0;
    if (std::sscanf(request, "%4095s %d %d %d", path, &channels, &rate, &frames) != 4)
        _exit(2);
    _exit(writeSoundFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, channels, frames, rate) ? 0 : 1);
}();

// libvorbis's file, found through a function that Tremor does not have.
std::string libvorbisPath()
{
    void* symbol = dlsym(RTLD_DEFAULT, "vorbis_analysis_init");
    Dl_info info{};
    if (!symbol || !dladdr(symbol, &info) || !info.dli_fname)
        return "libvorbis.so.0";
    return info.dli_fname;
}

} // namespace

bool writeOggFixture(const std::string& path, int channels, int rate, double seconds)
{
    const int frames = static_cast<int>(rate * seconds);
    std::vector<std::string> settings = {
        std::string(kWriterVariable) + "=" + path + " " + std::to_string(channels) + " " + std::to_string(rate) + " " + std::to_string(frames),
        "LD_PRELOAD=" + libvorbisPath(),
        "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
    };
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    for (char** inherited = environ; *inherited; ++inherited) {
        const std::string_view entry(*inherited);
        if (!entry.starts_with("LD_PRELOAD=") && !entry.starts_with("ASAN_OPTIONS=") && !entry.starts_with(kWriterVariable))
            environment.push_back(*inherited);
    }
    environment.push_back(nullptr);

    std::string self = "/proc/self/exe";
    char* arguments[] = {self.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
