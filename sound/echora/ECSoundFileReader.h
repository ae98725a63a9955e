#pragma once
// Reads whole sound files into memory as PCM ready for an OpenAL upload.
#include <cstdint>
#include <memory>
#include <string>

// Samples of a decoded file; `data` is null when the file was refused or unreadable.
struct ECSoundFileData {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;       // bytes in `data`
    int32_t format = 0;      // AL_FORMAT_MONO8 .. AL_FORMAT_STEREO16
    uint32_t frequency = 0;  // Hz, the file's rate truncated
};

// Picks the reader by extension: "wav" in any case, or none at all, goes to the WAV reader,
// everything else to the converting reader.
ECSoundFileData ECLoadSoundFileData(const std::string& path);

// 8- or 16-bit little-endian PCM with one or two channels, samples kept as they are.
ECSoundFileData ECLoadWavData(const std::string& path);

// Any format libsndfile reads, Ogg excepted, of one or two channels, converted to 16-bit
// signed native PCM.
ECSoundFileData ECLoadExtAudioFileData(const std::string& path);
