#pragma once
// A colour layer whose corners follow a gradient from a start colour to an end colour along a
// direction. The start colour and the layer's opacity are the colour layer's own.

#include "scenes/LMLayerColor.h"

class LMLayerGradient : public LMLayerColor {
public:
    // Along (0, -1): from the top (start) down to the bottom (end).
    static LMRef<LMLayerGradient> layerWithColor(lmColor4B start, lmColor4B end);
    static LMRef<LMLayerGradient> layerWithColor(lmColor4B start, lmColor4B end, Point vector);
    using LMLayerColor::initWithColor;
    virtual bool initWithColor(lmColor4B start, lmColor4B end);
    // Full-window; the start alpha becomes the start opacity, the layer's opacity is 255.
    virtual bool initWithColor(lmColor4B start, lmColor4B end, Point vector);

    lmColor3B startColor() const { return color(); }
    void setStartColor(lmColor3B color) { setColor(color); }
    lmColor3B endColor() const { return endColor_; }
    void setEndColor(lmColor3B color) { setAndUpdateColor(endColor_, color); }
    GLubyte startOpacity() const { return startOpacity_; }
    void setStartOpacity(GLubyte opacity) { setAndUpdateColor(startOpacity_, opacity); }
    GLubyte endOpacity() const { return endOpacity_; }
    void setEndOpacity(GLubyte opacity) { setAndUpdateColor(endOpacity_, opacity); }
    Point vector() const { return vector_; }
    void setVector(Point vector) { setAndUpdateColor(vector_, vector); }
    // On: a diagonal direction reaches the full colours at the corners.
    bool compressedInterpolation() const { return compressedInterpolation_; }
    void setCompressedInterpolation(bool compressed) { setAndUpdateColor(compressedInterpolation_, compressed); }

    void updateColor() override;

protected:
    LMLayerGradient() = default;

    lmColor3B endColor_;
    GLubyte startOpacity_ = 255;
    GLubyte endOpacity_ = 255;
    Point vector_{0, -1};
    bool compressedInterpolation_ = true;
};
