#pragma once
// The one place a node's geometry becomes its node-to-parent transform. A node's own transform
// and the quads a batch node draws for its sprites both come from here, so a sprite lands on the
// same pixels whether it draws itself or is drawn through a batch node.

#include "AffineTransform.h"
#include "Geometry.h"
#include "support/lmPointMath.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>

// The parts of a node's transform, as bits. A batch-drawn sprite's honorParentTransform uses the
// same bits to say which of its parts its children take over.
enum lmTransformPart : int32_t {
    kLMTransformTranslate = 1 << 0,
    kLMTransformRotate = 1 << 1,
    kLMTransformScale = 1 << 2,
    kLMTransformSkew = 1 << 3,
    kLMTransformAll = 15,
};

// A node's geometry in pixels; rotation and skew in degrees.
struct lmTransformValues {
    Point pos;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float skewX = 0, skewY = 0;
    Point ap;
    bool visible = true;
};

// A point p maps to pos + R(K(S(p - ap))) for the parts selected (the anchor always takes part).
// Rotation and skew angles are turned into radians in single precision.
//
// Each step acts on points before the steps already composed. Parts at their neutral value are
// skipped, and translation and scale are written out (AffineTransformTranslate and
// AffineTransformScale without the multiplications by 0 and 1), which changes no result: this
// runs for every moving sprite every frame, so it is inline too.
inline AffineTransform lmNodeToParentTransform(const lmTransformValues& v, int32_t parts)
{
    // Most moving nodes are only translated: one comparison of the five values' bits instead of
    // a test per part. A -0 angle takes the general path, which gives the same result.
    static_assert(offsetof(lmTransformValues, skewY) - offsetof(lmTransformValues, scaleX) == 4 * sizeof(float));
    constexpr float kOnlyTranslated[5] = {1, 1, 0, 0, 0};
    if (std::memcmp(&v.scaleX, kOnlyTranslated, sizeof kOnlyTranslated) == 0) {
        const bool translate = (parts & kLMTransformTranslate) != 0;
        return {1, 0, 0, 1, (translate ? v.pos.x : 0) - v.ap.x, (translate ? v.pos.y : 0) - v.ap.y};
    }
    AffineTransform t = AffineTransformIdentity;
    if (parts & kLMTransformTranslate) {
        t.tx = v.pos.x;
        t.ty = v.pos.y;
    }
    if ((parts & kLMTransformRotate) && v.rotation != 0)
        t = AffineTransformRotate(t, lmDegreesToRadians(-v.rotation));
    if ((parts & kLMTransformSkew) && (v.skewX != 0 || v.skewY != 0)) {
        const AffineTransform skew = AffineTransformMake(1, std::tan(lmDegreesToRadians(v.skewY)),
                                                         std::tan(lmDegreesToRadians(v.skewX)), 1, 0, 0);
        t = AffineTransformConcat(skew, t);
    }
    if ((parts & kLMTransformScale) && (v.scaleX != 1 || v.scaleY != 1)) {
        t.a *= v.scaleX;
        t.b *= v.scaleX;
        t.c *= v.scaleY;
        t.d *= v.scaleY;
    }
    if (v.ap != PointZero) {
        t.tx = -v.ap.x * t.a + -v.ap.y * t.c + t.tx;
        t.ty = -v.ap.x * t.b + -v.ap.y * t.d + t.ty;
    }
    return t;
}
