#pragma once
// A sprite's quad under its transform without the move: the four corners, and the translation
// kept in doubles so that a position added to it rounds as the whole transform's would. A
// batch-drawn sprite that only moved places its kept shape at the new position.

#include "support/lmTypes.h"

struct lmQuadShape {
    double tx = 0, ty = 0;
    lmVertex2F bl{}, br{}, tr{}, tl{};

    // Inline: every moving batch-drawn sprite writes its vertices through it each frame.
    void placeInto(lmV3F_C4B_T2F_Quad& quad, Point position, float z) const
    {
        const auto x = static_cast<float>(tx + position.x), y = static_cast<float>(ty + position.y);
        quad.bl.vertices = {bl.x + x, bl.y + y, z};
        quad.br.vertices = {br.x + x, br.y + y, z};
        quad.tr.vertices = {tr.x + x, tr.y + y, z};
        quad.tl.vertices = {tl.x + x, tl.y + y, z};
    }
};
