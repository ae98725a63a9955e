#include "nodes/LMAtlasNode.h"

#include "files/lmContentScale.h"
#include "support/lmBlend.h"

#include "Log.h"

namespace {

GLubyte premultiplied(GLubyte component, GLubyte opacity)
{
    return static_cast<GLubyte>(component * opacity / 255);
}

// No texture counts as straight alpha.
bool hasPremultipliedAlpha(const LMTexture2D* texture)
{
    return texture && texture->hasPremultipliedAlpha();
}

} // namespace

LMRef<LMAtlasNode> LMAtlasNode::atlasWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                                  uint64_t itemsToRender)
{
    return lmInit(new LMAtlasNode, [&](LMAtlasNode& node) {
        return node.initWithTileFile(tile, tileWidth, tileHeight, itemsToRender);
    });
}

bool LMAtlasNode::initWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                   uint64_t itemsToRender)
{
    if (!LMNode::init())
        return false;
    itemWidth_ = static_cast<uint64_t>(static_cast<double>(tileWidth) * lmContentScaleFactor);
    itemHeight_ = static_cast<uint64_t>(static_cast<double>(tileHeight) * lmContentScaleFactor);
    opacity_ = 255;
    color_ = colorUnmodified_ = {255, 255, 255};
    opacityModifyRGB_ = true;
    blendFunc_ = kLMBlendFuncDefault;

    textureAtlas_ = LMTextureAtlas::textureAtlasWithFile(tile, itemsToRender);
    if (!textureAtlas_) {
        LUMARALOG("AtlasNode: could not initialise the atlas with %s", tile.c_str());
        return false;
    }
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    quadsToDraw_ = itemsToRender;
    return true;
}

// A zero cell size would divide by zero: such a grid holds no items.
void LMAtlasNode::calculateMaxItems()
{
    const LMTexture2D* texture = textureAtlas_->texture();
    const Size size = texture ? texture->contentSizeInPixels() : Size{};
    itemsPerColumn_ = itemHeight_ ? static_cast<uint64_t>(size.height) / itemHeight_ : 0;
    itemsPerRow_ = itemWidth_ ? static_cast<uint64_t>(size.width) / itemWidth_ : 0;
}

void LMAtlasNode::updateAtlasValues()
{
    LMAssert(false, "updateAtlasValue not overriden");
}

void LMAtlasNode::draw()
{
    LMNode::draw();
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(color_.r, color_.g, color_.b, opacity_);
    const lmBlendScope blendScope(blendFunc_);
    textureAtlas_->drawNumberOfQuads(quadsToDraw_, 0);
    glEnableClientState(GL_COLOR_ARRAY);
}

// --- Colour ----------------------------------------------------------------------------------------

lmColor3B LMAtlasNode::color() const
{
    return opacityModifyRGB_ ? colorUnmodified_ : color_;
}

void LMAtlasNode::setColor(lmColor3B color)
{
    color_ = colorUnmodified_ = color;
    if (opacityModifyRGB_) {
        color_.r = premultiplied(color.r, opacity_);
        color_.g = premultiplied(color.g, opacity_);
        color_.b = premultiplied(color.b, opacity_);
    }
}

void LMAtlasNode::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    if (opacityModifyRGB_)
        setColor(colorUnmodified_);
}

void LMAtlasNode::setOpacityModifyRGB(bool modify)
{
    const lmColor3B current = color();
    opacityModifyRGB_ = modify;
    setColor(current);
}

void LMAtlasNode::updateOpacityModifyRGB()
{
    opacityModifyRGB_ = hasPremultipliedAlpha(textureAtlas_->texture());
}

// --- Blending and texture ----------------------------------------------------------------------

void LMAtlasNode::updateBlendFunc()
{
    if (!hasPremultipliedAlpha(textureAtlas_->texture()))
        blendFunc_ = kLMBlendFuncStraightAlpha;
}

void LMAtlasNode::setTexture(LMTexture2D* texture)
{
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}
