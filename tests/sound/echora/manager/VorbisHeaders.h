#pragma once
// Vorbis comment and setup headers made to measure, for the Ogg fixtures' files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Codebooks as a setup header declares them.
struct VorbisCodebooks {
    enum class Codewords {
        All,       // every entry, all of one length
        FirstTwo,  // the first two entries, a bit each, the rest listed without one
    };
    enum class Values {
        None,     // entries map to no vectors
        Lattice,  // each codeword maps to a vector of a lattice, a value a bit
        Listed,   // each entry lists its vector, a value a bit
    };
    size_t copies = 1;
    uint32_t entries = 0;
    uint16_t dimensions = 1;
    Codewords codewords = Codewords::All;
    Values values = Values::None;
};

// A setup header that Tremor takes: a codebook of two entries, then `codebooks`, then a floor,
// a residue, a mapping and a mode of the least each may be.
std::string vorbisSetupHeader(const std::vector<VorbisCodebooks>& codebooks);

// A comment header of `comments` empty comments.
std::string vorbisCommentHeader(uint32_t comments);
