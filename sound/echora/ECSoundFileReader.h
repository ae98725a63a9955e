#pragma once
// Reads whole sound files into memory as PCM ready for an OpenAL upload. A file is read in
// pieces up to the caps of ECPcmCollector.h; every refusal logs the file and the reason.
#include "echora/ECPcmCollector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Samples of a decoded file; `data` is empty for a file that holds none.
struct ECSoundFileData {
    std::vector<uint8_t> data;
    int32_t format = 0;      // AL_FORMAT_MONO8 .. AL_FORMAT_STEREO16
    uint32_t frequency = 0;  // Hz, the file's rate truncated
};

// Who failed a read that gave nothing.
enum class ECSoundFileFailure {
    TheFile,    // what it holds, its size or its type: read again, it gives the same
    TheSystem,  // the open or a read failed (no such file, no descriptor or memory left, an I/O
                // error, a permission): a later read may take it
};

// Each reader answers nothing when the file is refused or unreadable, and then sets `failure`
// when given one.

// Picks the reader by extension: "wav" in any case, or none at all, goes to the WAV reader,
// everything else to the converting reader.
std::optional<ECSoundFileData> ECLoadSoundFileData(const std::string& path, const ECEffectLimits& limits = {},
                                                   ECSoundFileFailure* failure = nullptr);

// 8- or 16-bit little-endian PCM with one or two channels, samples kept as they are (signed
// 8-bit ones made unsigned, as OpenAL takes them).
std::optional<ECSoundFileData> ECLoadWavData(const std::string& path, const ECEffectLimits& limits = {},
                                             ECSoundFileFailure* failure = nullptr);

// Any format libsndfile reads, Ogg excepted, of one or two channels, converted to 16-bit
// signed native PCM.
std::optional<ECSoundFileData> ECLoadExtAudioFileData(const std::string& path, const ECEffectLimits& limits = {},
                                                      ECSoundFileFailure* failure = nullptr);
