#pragma once
// A director with a GL view (48 x 32 pixels) plus helpers to build grids over known textures.

#include "../../director/DirectorFixture.h"

#include "content/grid/LMGrid.h"
#include "textures/LMTexture2D.h"

#include <array>
#include <vector>

class GridFixture : public DirectorFixture {
protected:
    // An empty RGBA texture of the given power-of-two size whose content covers `content`.
    static LMRef<LMTexture2D> blankTexture(uint64_t wide, uint64_t high, Size content)
    {
        std::vector<uint8_t> pixels(wide * high * 4, 0);
        return LMTexture2D::textureWithData(pixels.data(), kLMPixelFormatRGBA8888, wide, high, content);
    }

    static std::array<GLfloat, 16> matrix(GLenum which)
    {
        std::array<GLfloat, 16> m{};
        glGetFloatv(which, m.data());
        return m;
    }
};

inline bool operator==(const lmQuad3& a, const lmQuad3& b)
{
    return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
}
