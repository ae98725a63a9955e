#pragma once
// What Tremor builds from the codebooks of a Vorbis setup header, counted from the codebooks'
// own fields without building anything. Tremor's cost follows these counts, not the header's
// bytes: a codebook declares up to 16 million entries in a few bytes.
#include <cstddef>
#include <string_view>

struct ECCodebookSizes {
    size_t entries = 0;    // every entry of every codebook: a codeword length each
    size_t codewords = 0;  // the entries that have a codeword: a place in the decode tables each
    size_t values = 0;     // the vector values of codebooks that map entries to vectors
    size_t largest = 0;    // the entries of the largest codebook
};

// Adds the codebooks of the setup header `packet` to `sizes`, as far as they read as Tremor reads
// them: Tremor reads no further either, though it has built what came before.
void ECCountCodebooks(std::string_view packet, ECCodebookSizes& sizes);
