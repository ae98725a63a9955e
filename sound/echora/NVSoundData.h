#pragma once
// Decoding whole sound files into PCM that OpenAL takes as it is: the WAV road (8 or 16-bit
// little-endian PCM, mono or stereo) and the Ogg Vorbis road through Tremor (16-bit PCM).

#include "echora/ECPcmCollector.h"

#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

// Samples ready for alBufferData. Defaults are those a load starts from.
struct NVAudioData {
    std::vector<uint8_t> bytes;
    ALenum format = AL_FORMAT_STEREO16;
    ALsizei rate = 0;
};

// Why a load failed: the failure's name and its short reason.
struct NVLoadFailure {
    const char* name = "";
    const char* reason = "";
};

// Reads a PCM file (WAV, or CAF with little-endian samples; never Ogg) in pieces, up to the caps
// of ECPcmCollector.h. Each refusal logs its reason and the file, and answers false with `data`
// left empty; the file is closed on every road. A file without samples answers true, empty.
[[nodiscard]] bool MyGetOpenALAudioData(const std::string& path, NVAudioData& data, const ECEffectLimits& limits = {});

// Decodes a whole Ogg Vorbis file with Tremor, up to the same caps. Answers true, or false with
// `failure` set after logging one line of the failure's name, the file and the reason; nothing is
// kept open or allocated after a failure. Samples that memory cannot hold fail as NotEnoughMemory.
[[nodiscard]] bool NVDecodeOggFile(const std::string& path, NVAudioData& data, NVLoadFailure& failure,
                                   const ECEffectLimits& limits = {});
