#pragma once
// A layer that draws a solid rectangle of one colour and opacity.

#include "scenes/LMLayer.h"
#include "support/lmBlend.h"
#include "support/LMProtocols.h"
#include "support/lmTypes.h"

#include <cstdint>

class LMLayerColor : public LMLayer, public LMRGBAProtocol, public LMBlendProtocol {
public:
    // Width and height in points.
    static LMRef<LMLayerColor> layerWithColor(lmColor4B color, float width, float height);
    // As large as the window.
    static LMRef<LMLayerColor> layerWithColor(lmColor4B color);
    virtual bool initWithColor(lmColor4B color, float width, float height);
    virtual bool initWithColor(lmColor4B color);

    // Also moves the rectangle's corners (in pixels).
    void setContentSize(Size size) override;
    void changeWidth(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override { setAndUpdateColor(color_, color); }
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override { setAndUpdateColor(opacity_, opacity); }
    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    // Sets the four corner colours from the colour and opacity.
    virtual void updateColor();
    // A blend function other than the standing one is set for the draw and restored after it;
    // with the standing one, a translucent layer blends with its own alpha.
    void draw() override;

protected:
    LMLayerColor() = default;
    // For the setters of anything the corner colours depend on.
    template <class T>
    void setAndUpdateColor(T& field, T value)
    {
        field = value;
        updateColor();
    }

    GLubyte opacity_ = 0;
    lmColor3B color_;
    // Bottom-left, bottom-right, top-left, top-right.
    lmVertex2F squareVertices_[4];
    lmColor4B squareColors_[4];
    lmBlendFunc blendFunc_ = kLMBlendFuncDefault;
};
