#pragma once
// The indices that draw quads of four vertices as two triangles each, shared by the texture
// atlas and the particle quads.

#include <GLES/gl.h>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kLMIndicesPerQuad = 6;

// Fills kLMIndicesPerQuad indices for each of `quads` quads: with v = 4 × quad, the triangles
// (v, v+1, v+2) and (v+3, v+2, v+1). Past 16384 quads, where 16 bits end, the pattern starts
// again: those quads are drawn with their range's first vertex as vertex 0.
inline void lmFillQuadIndices(GLushort* indices, uint64_t quads)
{
    for (uint64_t i = 0; i < quads; i++) {
        const auto first = static_cast<GLushort>((i % 16384) * 4);
        GLushort* quad = indices + i * kLMIndicesPerQuad;
        quad[0] = first;
        quad[1] = first + 1;
        quad[2] = first + 2;
        quad[3] = first + 3;
        quad[4] = first + 2;
        quad[5] = first + 1;
    }
}
