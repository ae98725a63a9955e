/*
 * Builds a colour layer whose four corner colours blend a start colour into an end colour along a
 * direction vector. The start colour and overall opacity live in the colour layer; the end colour,
 * both alphas, the vector and the compression flag live here. updateColor first lets the colour
 * layer run its own update, then works out each corner's share of the start colour and writes the
 * blended corner colours.
 */
#include "scenes/LMLayerGradient.h"

#include "support/lmPointMath.h"

#include <cmath>

LMRef<LMLayerGradient> LMLayerGradient::layerWithColor(lmColor4B start, lmColor4B end)
{
    return lmInit(new LMLayerGradient, [&](LMLayerGradient& layer) { return layer.initWithColor(start, end); });
}

LMRef<LMLayerGradient> LMLayerGradient::layerWithColor(lmColor4B start, lmColor4B end, Point vector)
{
    return lmInit(new LMLayerGradient,
                  [&](LMLayerGradient& layer) { return layer.initWithColor(start, end, vector); });
}

bool LMLayerGradient::initWithColor(lmColor4B start, lmColor4B end)
{
    return initWithColor(start, end, {0, -1});
}

bool LMLayerGradient::initWithColor(lmColor4B start, lmColor4B end, Point vector)
{
    endColor_ = {end.r, end.g, end.b};
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    vector_ = vector;
    compressedInterpolation_ = true;
    // The start alpha is kept in startOpacity_, so the base layer gets the start colour at full
    // opacity.
    return LMLayerColor::initWithColor(lmColor4B{start.r, start.g, start.b, 255});
}

void LMLayerGradient::updateColor()
{
    // The corner colours written below come after the base update.
    LMLayerColor::updateColor();
    const auto h = static_cast<float>(lmPointLength(vector_));
    // A zero-length vector gives no direction, so no gradient is written.
    if (h == 0)
        return;

    Point u{vector_.x / h, vector_.y / h};
    // With (0, -1) the factor is about 1.414, so u becomes (0, -1.414) and the corner shares are
    // 0, 0, 1 and 1. Without it they are about 0.15 at the bottom and 0.85 at the top.
    if (compressedInterpolation_) {
        // Stretches u so that its larger diagonal component reaches the corners; single precision.
        const float factor = (1 / static_cast<float>(std::fabs(u.x) + std::fabs(u.y))) * 1.4142135f;
        u = {u.x * factor, u.y * factor};
    }

    // With a start opacity of 200 and a layer opacity of 128, the start alpha is 200 × 0.502,
    // which truncates to 100.
    const float opacityf = static_cast<float>(opacity_) / 255;
    const lmColor4B S{color_.r, color_.g, color_.b, static_cast<GLubyte>(startOpacity_ * opacityf)};
    const lmColor4B E{endColor_.r, endColor_.g, endColor_.b, static_cast<GLubyte>(endOpacity_ * opacityf)};

    const double c = std::sqrt(2.0);
    // Share of the start colour at each corner: bottom-left, bottom-right, top-left, top-right.
    const double shares[4] = {
        (c + u.x + u.y) / (2 * c),
        (c - u.x + u.y) / (2 * c),
        (c + u.x - u.y) / (2 * c),
        (c - u.x - u.y) / (2 * c),
    };
    const auto mix = [](GLubyte end, GLubyte start, double share) {
        // A share of 1 gives the start value and a share of 0 the end value; the result is
        // truncated.
        return static_cast<GLubyte>(static_cast<int>(end + (start - end) * share));
    };
    for (int corner = 0; corner < 4; ++corner) {
        const double f = shares[corner];
        squareColors_[corner] = {mix(E.r, S.r, f), mix(E.g, S.g, f), mix(E.b, S.b, f), mix(E.a, S.a, f)};
    }
}
