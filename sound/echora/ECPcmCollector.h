#pragma once
// Sound files read whole into memory grow their block with the samples the decoder yields, a
// piece at a time, never with the length a header declares (which may be a lie of gigabytes),
// and stop at an absolute cap fitting a sound effect.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The most decoded PCM one sound effect may hold: 64 MiB, 6 min 20 s of 16-bit stereo at
// 44.1 kHz. The program's own effects are under 25 KB each and music is streamed, but a host may
// play a long jingle or ambience as an effect.
inline constexpr size_t kECMaxEffectBytes = size_t(64) << 20;
// The largest file read whole as an effect: a 16-bit WAV holding kECMaxEffectBytes of samples
// with up to 1 MiB of header and tags. Every compressed form of those samples is smaller, and a
// 24-bit file of this size still holds over 4 minutes of stereo at 44.1 kHz.
inline constexpr size_t kECMaxEffectFileBytes = kECMaxEffectBytes + (size_t(1) << 20);

// What reading one effect may take; the whole-file readers hold to these caps.
struct ECEffectLimits {
    size_t fileBytes = kECMaxEffectFileBytes;
    size_t sampleBytes = kECMaxEffectBytes;
};

enum class ECCollectEnd {
    Whole,      // every sample is in the block
    ReadError,  // the decoder failed part way
    OverCap,    // the samples go on past the cap
    NoMemory,   // the block could not grow: the system's failure, not the file's
};

// Writes at most `most` bytes at `into`; answers how many, 0 at the end of the samples, or a
// negative number on a read error.
using ECPieceReader = std::function<int64_t(uint8_t* into, size_t most)>;

// Calls `readPiece` for up to `pieceBytes` at a time until the samples end, then trims `bytes`
// to them. The block grows geometrically, holding at most `maxBytes` plus one piece; it is
// emptied when the read fails, passes the cap (found after one piece past it) or runs out of
// memory.
ECCollectEnd ECCollectPcm(std::vector<uint8_t>& bytes, size_t pieceBytes, size_t maxBytes, const ECPieceReader& readPiece);

// Words for the log line of a refusal: "a read error", "more than N bytes of samples, ...",
// "not enough memory for its samples".
std::string ECCollectFailure(ECCollectEnd end, size_t maxBytes);
