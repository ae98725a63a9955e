#include "nodes/LMAtlasNode.h"

#include "files/lmContentScale.h"
#include "support/lmBlend.h"

#include "Log.h"

namespace {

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
    colorStore_ = {};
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
    const lmColor4B color = colorStore_.drawnColor();
    glColor4ub(color.r, color.g, color.b, color.a);
    const lmBlendScope blendScope(blendFunc_);
    textureAtlas_->drawNumberOfQuads(quadsToDraw_, 0);
    glEnableClientState(GL_COLOR_ARRAY);
}

// --- Colour ----------------------------------------------------------------------------------------

void LMAtlasNode::updateOpacityModifyRGB()
{
    colorStore_.setOpacityModifyRGBFlag(hasPremultipliedAlpha(textureAtlas_->texture()));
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
