#pragma once
// Sound files read whole into memory grow their block with the samples the decoder yields, a
// piece at a time, never with the length a header declares (which may be a lie of gigabytes),
// and stop at an absolute cap fitting a sound effect.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The most decoded PCM one sound effect may hold: 8 MiB, 47 s of 16-bit stereo at 44.1 kHz.
// Effects are short (the program's own four are under 25 KB each); music is streamed in pieces
// and never read whole, so no honest effect comes near it.
inline constexpr size_t kECMaxEffectBytes = size_t(8) << 20;

enum class ECCollectEnd {
    Whole,      // every sample is in the block
    ReadError,  // the decoder failed part way
    OverCap,    // the samples go on past kECMaxEffectBytes
};

// Writes at most `most` bytes at `into`; answers how many, 0 at the end of the samples, or a
// negative number on a read error.
using ECPieceReader = std::function<int64_t(uint8_t* into, size_t most)>;

// Calls `readPiece` for up to `pieceBytes` at a time until the samples end, then trims `bytes`
// to them. The block grows geometrically, holding at most kECMaxEffectBytes plus one piece; it
// is emptied when the read fails or passes the cap, which is found after one piece past it.
ECCollectEnd ECCollectPcm(std::vector<uint8_t>& bytes, size_t pieceBytes, const ECPieceReader& readPiece);

// Words for the log line of a refusal: "a read error", "more than 8 MiB of samples".
const char* ECCollectFailure(ECCollectEnd end);
