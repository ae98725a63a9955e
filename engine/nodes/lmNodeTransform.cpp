/*
 * Builds a node-to-parent affine transform from pixel geometry, applying translation, rotation,
 * skew, scale and the anchor offset in that order; each of the first four is used only when its
 * bit is in parts and its value is not neutral.
 */
#include "nodes/lmNodeTransform.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

AffineTransform lmNodeToParentTransform(const lmTransformValues& v, int32_t parts)
{
    // Each step acts on points before the steps already composed.
    AffineTransform t = AffineTransformIdentity;
    if ((parts & kLMTransformTranslate) && v.pos != PointZero)
        t = AffineTransformTranslate(t, v.pos.x, v.pos.y);
    if ((parts & kLMTransformRotate) && v.rotation != 0)
        t = AffineTransformRotate(t, -v.rotation * kDegreesToRadians);
    if ((parts & kLMTransformSkew) && (v.skewX != 0 || v.skewY != 0)) {
        // Shear matrix: for example, skewX 45 gives c = 1, so x becomes x + y. Concatenating it
        // before t applies it first to the points.
        const AffineTransform skew = AffineTransformMake(1, std::tan(v.skewY * kDegreesToRadians),
                                                         std::tan(v.skewX * kDegreesToRadians), 1, 0, 0);
        t = AffineTransformConcat(skew, t);
    }
    if ((parts & kLMTransformScale) && (v.scaleX != 1 || v.scaleY != 1))
        t = AffineTransformScale(t, v.scaleX, v.scaleY);
    if (v.ap != PointZero)
        t = AffineTransformTranslate(t, -v.ap.x, -v.ap.y);
    return t;
}
