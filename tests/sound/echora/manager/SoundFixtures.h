#pragma once
// Sound files made on the spot in a throw-away resource folder that the main bundle points at.

#include "TempFolder.h"
#include "foundation/Bundle.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A sine of the given amplitude, the same on every channel.
inline std::vector<float> sineFrames(int channels, int frames, int rate, float amplitude)
{
    std::vector<float> samples(static_cast<size_t>(channels) * static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples[static_cast<size_t>(frame * channels + channel)] =
                amplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * frame / rate));
    return samples;
}

// Writes a sound file with libsndfile; false when libsndfile refuses the format.
inline bool writeSoundFile(const std::string& path, int format, int channels, int frames, int rate, float amplitude = 0.5f)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const std::vector<float> samples = sineFrames(channels, frames, rate, amplitude);
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// A fresh folder that serves as the main bundle while the object lives.
class ResourceFolder {
public:
    ResourceFolder()
    {
        if (const char* previous = std::getenv("GRAFONA_RESOURCES"))
            previous_ = previous;
        setenv("GRAFONA_RESOURCES", folder_.path().c_str(), 1);
        Bundle::resetMainBundle();
    }
    ~ResourceFolder()
    {
        if (previous_)
            setenv("GRAFONA_RESOURCES", previous_->c_str(), 1);
        else
            unsetenv("GRAFONA_RESOURCES");
        Bundle::resetMainBundle();
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    TempFolder folder_;
    std::optional<std::string> previous_;
};
