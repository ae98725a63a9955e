// Writes the application's four interface sounds into the folder given as the only argument:
// 16-bit mono PCM WAV at 22050 Hz, each short and distinct.
//   newscribble.wav  a pencil scribble: band-limited noise in quick strokes
//   SoftClick3.wav   a soft click: a short decaying tone over a tick of noise
//   swipein.wav      a whoosh rising in pitch and loudness
//   swipeout.wav     the same whoosh falling away
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Deterministic noise, so every build writes the same files.
class Noise {
public:
    double next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53) * 2.0 - 1.0;
    }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// A one-pole low-pass: smooths noise into a softer band.
class LowPass {
public:
    explicit LowPass(double cutoff) : alpha_(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
    double operator()(double x) { return value_ += alpha_ * (x - value_); }
    void setCutoff(double cutoff) { alpha_ = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate); }

private:
    double alpha_;
    double value_ = 0.0;
};

using Samples = std::vector<double>;

// Fades the first and last few milliseconds so no sound starts or ends with a click of its own.
void fadeEdges(Samples& samples)
{
    const size_t edge = std::min<size_t>(kRate / 200, samples.size() / 2);
    for (size_t i = 0; i < edge; ++i) {
        double gain = double(i) / double(edge);
        samples[i] *= gain;
        samples[samples.size() - 1 - i] *= gain;
    }
}

Samples scribble()
{
    Samples out(size_t(kRate * 0.55));
    Noise noise;
    LowPass band(3500.0), rumble(400.0);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double strokes = 0.55 + 0.45 * std::sin(2.0 * kPi * 11.0 * t);  // back-and-forth strokes
        double n = noise.next();
        double hiss = band(n) - rumble(n);  // keep the middle of the noise: paper grain
        out[i] = 0.9 * hiss * strokes * strokes * std::exp(-1.5 * t);
    }
    return out;
}

Samples softClick()
{
    Samples out(size_t(kRate * 0.06));
    Noise noise;
    LowPass soften(2500.0);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double tone = std::sin(2.0 * kPi * 1400.0 * t) * std::exp(-t / 0.012);
        double tick = soften(noise.next()) * std::exp(-t / 0.003);
        out[i] = 0.5 * tone + 0.6 * tick;
    }
    return out;
}

// Noise through a low-pass whose cutoff sweeps from `from` to `to` Hz, with a swell in loudness.
Samples whoosh(double from, double to, bool swellEarly)
{
    Samples out(size_t(kRate * 0.32));
    Noise noise;
    LowPass sweep(from);
    for (size_t i = 0; i < out.size(); ++i) {
        double p = double(i) / double(out.size());
        sweep.setCutoff(from * std::pow(to / from, p));
        double envelope = std::sin(kPi * (swellEarly ? std::sqrt(p) : p * p));
        out[i] = 1.05 * sweep(noise.next()) * envelope;
    }
    return out;
}

bool write(const std::string& path, Samples samples)
{
    fadeEdges(samples);
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32000.0));
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "sounds: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    bool complete = sf_writef_short(file, pcm.data(), sf_count_t(pcm.size())) == sf_count_t(pcm.size());
    return sf_close(file) == 0 && complete;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = write(folder + "newscribble.wav", scribble());
    ok = write(folder + "SoftClick3.wav", softClick()) && ok;
    ok = write(folder + "swipein.wav", whoosh(300.0, 6000.0, false)) && ok;
    ok = write(folder + "swipeout.wav", whoosh(6000.0, 300.0, true)) && ok;
    return ok ? 0 : 1;
}
