/*
 * Draws a solid rectangle as a four-vertex triangle strip. Its corners are kept in pixels, points
 * times the content scale, and are rebuilt by setContentSize. The four corner colours all equal
 * the colour with the opacity as alpha, and updateColor rebuilds them whenever either changes.
 * draw switches texturing off for the untextured strip, picks a blend function for the draw, and
 * switches texturing back on.
 */
#include "scenes/LMLayerColor.h"

#include "director/LMDirector.h"
#include "files/lmContentScale.h"
#include "support/lmBlend.h"

#include "foundation/VisibleChanges.h"
#include "gl/GLES.h"

LMRef<LMLayerColor> LMLayerColor::layerWithColor(lmColor4B color, float width, float height)
{
    return lmInit(new LMLayerColor, [&](LMLayerColor& layer) { return layer.initWithColor(color, width, height); });
}

LMRef<LMLayerColor> LMLayerColor::layerWithColor(lmColor4B color)
{
    return lmInit(new LMLayerColor, [&](LMLayerColor& layer) { return layer.initWithColor(color); });
}

bool LMLayerColor::initWithColor(lmColor4B color, float width, float height)
{
    if (!LMLayer::init())
        return false;
    // Fields are set directly here, so updateColor runs once afterwards instead of once per
    // setter.
    blendFunc_ = kLMBlendFuncDefault;
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    for (lmVertex2F& vertex : squareVertices_)
        vertex = {0, 0};
    updateColor();
    setContentSize({width, height});
    return true;
}

bool LMLayerColor::initWithColor(lmColor4B color)
{
    const Size size = LMDirector::sharedDirector()->winSize();
    return initWithColor(color, static_cast<float>(size.width), static_cast<float>(size.height));
}

void LMLayerColor::setContentSize(Size size)
{
    // 160 x 240 points at content scale 2 give corners (0, 0), (320, 0), (0, 480), (320, 480).
    const auto w = static_cast<GLfloat>(size.width * lmContentScaleFactor);
    const auto h = static_cast<GLfloat>(size.height * lmContentScaleFactor);
    squareVertices_[0] = {0, 0};
    squareVertices_[1] = {w, 0};
    squareVertices_[2] = {0, h};
    squareVertices_[3] = {w, h};
    LMLayer::setContentSize(size);
}

void LMLayerColor::changeWidth(float width, float height)
{
    setContentSize({width, height});
}

void LMLayerColor::changeWidth(float width)
{
    setContentSize({width, contentSize().height});
}

void LMLayerColor::changeHeight(float height)
{
    setContentSize({contentSize().width, height});
}

void LMLayerColor::updateColor()
{
    VisibleChanges::note();
    for (lmColor4B& corner : squareColors_)
        corner = {color_.r, color_.g, color_.b, opacity_};
}

void LMLayerColor::draw()
{
    LMLayer::draw();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);

    glVertexPointer(2, GL_FLOAT, 0, squareVertices_);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, squareColors_);

    // A see-through layer with the default blending blends its straight colours.
    const bool seeThrough = blendFunc_ == kLMBlendFuncDefault && opacity_ != 255;
    const lmBlendScope blendScope(seeThrough ? kLMBlendFuncStraightAlpha : blendFunc_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}
