#pragma once
// Sound files written by the tests themselves into a private temporary folder.
#include "TempFolder.h"

#include <sndfile.h>

#include <cstdio>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class SoundFixtures {
public:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Writes `frames` frames of raw sample bytes (already in the file's byte order) so the test
    // knows exactly what the data chunk holds. Answers the file's path.
    std::string writeRaw(const std::string& name, int format, int channels, int rate, const std::vector<uint8_t>& bytes) const
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        std::string file = path(name);
        SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
        if (!handle)
            return {};
        sf_write_raw(handle, bytes.data(), sf_count_t(bytes.size()));
        sf_close(handle);
        return file;
    }

    // Writes a ramp of `frames` 16-bit frames in any format libsndfile converts to.
    std::string writeShorts(const std::string& name, int format, int channels, int rate, int frames) const
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        std::string file = path(name);
        SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
        if (!handle)
            return {};
        std::vector<short> samples(size_t(frames * channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = short((i * 97) % 20000 - 10000);
        sf_writef_short(handle, samples.data(), frames);
        sf_close(handle);
        return file;
    }

    // A mono FLAC file of `frames` frames whose middle 64 bytes are inverted: it decodes its first
    // frames, then fails.
    std::string writeDamagedFlac(const std::string& name, int frames) const
    {
        std::ifstream in(writeShorts(name, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, frames), std::ios::binary);
        std::vector<char> flac{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (size_t i = flac.size() / 2; i < flac.size() / 2 + 64; ++i)
            flac[i] = char(~flac[i]);
        return writeBytes(name, flac);
    }

    std::string writeBytes(const std::string& name, const std::vector<char>& bytes) const
    {
        std::string file = path(name);
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return file;
    }

    // A file of `size` bytes that starts with `start`; the rest is a hole the system reads as
    // zeros without anything being written, so a long file costs nothing to make.
    std::string writeSparse(const std::string& name, const std::vector<char>& start, uintmax_t size) const
    {
        std::string file = writeBytes(name, start);
        std::filesystem::resize_file(file, size);
        return file;
    }

private:
    TempFolder folder_;
};
