#pragma once
// The one place a node's geometry becomes its node-to-parent transform. A node's own transform
// and the quads a batch node draws for its sprites both come from here, so a sprite lands on the
// same pixels whether it draws itself or is drawn through a batch node.

#include "AffineTransform.h"
#include "Geometry.h"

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
// Rotation and skew angles are turned into radians in single precision. Parts left at their
// neutral value are skipped, which changes no result.
AffineTransform lmNodeToParentTransform(const lmTransformValues& values, int32_t parts);
