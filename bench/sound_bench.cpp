// The first sound's delay: from asking the effects engine for a sound to its device having mixed
// some of it, on a device that is awake (the baseline) and on one paused after a quiet spell, as
// a still program has it (the goal: within 50 ms).
//
//   sound_bench [--runs N]
//
// Where there is no sound card (a container), the engine gets OpenAL's null device, which mixes
// on a thread of its own as a card's device does.

#include "Median.h"

#include "echora/ECSoundEngine.h"
#include "foundation/RunLoop.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kGiveUpSeconds = 1;

// A tenth of a second of 440 Hz.
std::vector<int16_t> tone()
{
    std::vector<int16_t> samples(kRate / 10);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate));
    return samples;
}

// The device has mixed some of the sound (or all of it).
bool mixed(ALuint source)
{
    ALint offset = 0, state = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return offset > 0 || state == AL_STOPPED;
}

// Seconds from the play to the device mixing it, or -1 when it never did.
double delayOfOnePlay(ECSoundEngine& engine)
{
    const Steady::time_point asked = Steady::now();
    const uint32_t source = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    if (source >= ECPlayMuted)
        return -1;
    double seconds = -1;
    for (double waited = 0; waited < kGiveUpSeconds; waited = std::chrono::duration<double>(Steady::now() - asked).count()) {
        if (mixed(source)) {
            seconds = waited;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    engine.stopSound(source);
    return seconds;
}

// The device's state after a quiet spell, without waiting the spell out.
void pauseForQuiet(ECDevicePause& pause)
{
    const double now = RunLoop::main()->now();
    pause.checkQuiet(now);
    pause.checkQuiet(now + ECDevicePause::kQuietSpell);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the mixing thread long asleep
}

void printRow(const char* label, std::vector<double> delays, double baseline)
{
    std::sort(delays.begin(), delays.end());
    const double middle = median(delays);
    std::printf("%-34s %10.1f %10.1f %10.2f\n", label, 1000 * middle, 1000 * delays.back(),
                baseline > 0 ? middle / baseline : 1.0);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 41;
    if (argc == 3 && std::string(argv[1]) == "--runs")
        runs = std::max(1, std::atoi(argv[2]));
    if (!std::filesystem::exists("/dev/snd"))
        setenv("ALSOFT_DRIVERS", "null", 0);
    LMRef<ECSoundEngine> engine = ECSoundEngine::create();
    ECDevicePause* pause = engine->devicePause();
    const std::vector<int16_t> samples = tone();
    if (!pause || !engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, int32_t(samples.size() * 2), kRate)) {
        std::fprintf(stderr, "sound_bench: no sound device\n");
        return 1;
    }
    RunLoop::main()->runUntilIdle();  // the application's state, looked at once the device opened

    // Taken in turns, so that both see the same load on the machine.
    std::vector<double> awake, afterQuiet;
    for (int run = 0; run < runs; ++run) {
        const double awakeDelay = delayOfOnePlay(*engine);
        pauseForQuiet(*pause);
        if (!pause->paused()) {
            std::fprintf(stderr, "sound_bench: the device did not pause\n");
            return 1;
        }
        const double pausedDelay = delayOfOnePlay(*engine);
        if (awakeDelay < 0 || pausedDelay < 0) {
            std::fprintf(stderr, "sound_bench: run %d: a sound was never mixed\n", run + 1);
            return 1;
        }
        awake.push_back(awakeDelay);
        afterQuiet.push_back(pausedDelay);
    }
    std::printf("sound_bench: from asking for a sound to its device mixing it, %d runs, ms\n", runs);
    std::printf("%-34s %10s %10s %10s\n", "", "median", "slowest", "x awake");
    const double baseline = median(awake);
    printRow("device awake (baseline)", awake, baseline);
    printRow("device paused after a quiet spell", afterQuiet, baseline);
    return 0;
}
