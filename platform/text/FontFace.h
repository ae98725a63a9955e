#pragma once
// Internal: the FreeType side of Font, shared by the font and string-drawing code.

#include "Font.h"
#include "LMMutex.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <unordered_map>

// FreeType faces are not thread-safe and fontconfig is called rarely: one lock guards both.
LMMutex& textLock();

struct Font::Face {
    struct Glyph {
        FT_UInt index = 0;
        FT_Pos advance = 0;  // 26.6 pixels
    };

    FT_Face face = nullptr;
    FT_StreamRec file{};  // the font file FreeType reads the face from; closed with the face
    std::unordered_map<char32_t, Glyph> glyphs;

    // Callers of all three hold textLock().
    ~Face();
    const Glyph& glyph(char32_t codepoint);
    // Kerning between two glyphs in 26.6 pixels.
    FT_Pos kerning(FT_UInt left, FT_UInt right) const;
};
