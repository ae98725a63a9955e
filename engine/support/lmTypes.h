#pragma once
// The engine's value types, fields in the order the vertex arrays and files rely on.

#include "Geometry.h"

#include <GLES/gl.h>
#include <cstdint>

// A time step in seconds.
using lmTime = float;

struct lmColor3B {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const lmColor3B&, const lmColor3B&) = default;
};

struct lmColor4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const lmColor4B&, const lmColor4B&) = default;
};

struct lmColor4F {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const lmColor4F&, const lmColor4F&) = default;
};

inline constexpr lmColor3B lmWHITE{255, 255, 255};
inline constexpr lmColor3B lmYELLOW{255, 255, 0};
inline constexpr lmColor3B lmBLUE{0, 0, 255};
inline constexpr lmColor3B lmGREEN{0, 255, 0};
inline constexpr lmColor3B lmRED{255, 0, 0};
inline constexpr lmColor3B lmMAGENTA{255, 0, 255};
inline constexpr lmColor3B lmBLACK{0, 0, 0};
inline constexpr lmColor3B lmORANGE{255, 127, 0};
inline constexpr lmColor3B lmGRAY{166, 166, 166};

inline lmColor4F lmc4FFromccc4B(lmColor4B c)
{
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

struct lmVertex2F {
    GLfloat x = 0, y = 0;
    friend bool operator==(const lmVertex2F&, const lmVertex2F&) = default;
};

struct lmVertex3F {
    GLfloat x = 0, y = 0, z = 0;
    friend bool operator==(const lmVertex3F&, const lmVertex3F&) = default;
};

struct lmTex2F {
    GLfloat u = 0, v = 0;
    friend bool operator==(const lmTex2F&, const lmTex2F&) = default;
};

// One vertex of a textured, coloured quad.
struct lmV3F_C4B_T2F {
    lmVertex3F vertices;
    lmColor4B colors;
    lmTex2F texCoords;
    friend bool operator==(const lmV3F_C4B_T2F&, const lmV3F_C4B_T2F&) = default;
};

// One vertex of a flat, coloured, textured shape (particle quads, progress timers).
struct lmV2F_C4B_T2F {
    lmVertex2F vertices;
    lmColor4B colors;
    lmTex2F texCoords;
};

// The unit of every texture atlas.
struct lmV3F_C4B_T2F_Quad {
    lmV3F_C4B_T2F tl;
    lmV3F_C4B_T2F bl;
    lmV3F_C4B_T2F tr;
    lmV3F_C4B_T2F br;
    friend bool operator==(const lmV3F_C4B_T2F_Quad&, const lmV3F_C4B_T2F_Quad&) = default;
};

// Four corners of a grid tile.
struct lmQuad3 {
    lmVertex3F bl, br, tl, tr;
};

struct lmBlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    friend bool operator==(const lmBlendFunc&, const lmBlendFunc&) = default;
};

// Columns and rows of a grid effect.
struct lmGridSize {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const lmGridSize&, const lmGridSize&) = default;
};

struct lmBezierConfig {
    Point endPosition;
    Point controlPoint_1;
    Point controlPoint_2;
};

static_assert(sizeof(lmV3F_C4B_T2F) == 24, "vertex layout is read by GL with a 24-byte stride");
static_assert(sizeof(lmV3F_C4B_T2F_Quad) == 96);
static_assert(sizeof(lmV2F_C4B_T2F) == 20, "vertex layout is read by GL with a 20-byte stride");
