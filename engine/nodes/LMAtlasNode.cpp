/*
 * Holds a texture atlas whose quads map to equal cells of one image. Cell sizes are kept in
 * pixels, and the grid's rows and columns are counted from the texture. Subclasses write quads
 * with updateCellQuad inside updateAtlasValues. draw then tints the first quadsToDraw quads with a
 * single GL colour under the node's blend function. Blending and the opacity-modify flag are
 * derived again from the texture whenever it is set.
 */
#include "nodes/LMAtlasNode.h"

#include "files/lmContentScale.h"
#include "support/lmBlend.h"
#include "textures/LMTexture2D.h"

#include "Log.h"

namespace {

// No texture counts as straight alpha.
bool hasPremultipliedAlpha(const LMTexture2D* texture)
{
    return texture && texture->hasPremultipliedAlpha();
}

lmV3F_C4B_T2F corner(float x, float y, float u, float v)
{
    return {{x, y, 0}, {}, {u, v}};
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
    // Points become pixels and are truncated: a 16-point cell at scale factor 2 is 32 pixels.
    itemWidth_ = static_cast<uint64_t>(static_cast<double>(tileWidth) * lmContentScaleFactor);
    itemHeight_ = static_cast<uint64_t>(static_cast<double>(tileHeight) * lmContentScaleFactor);
    colorStore_ = {};
    blendFunc_ = kLMBlendFuncDefault;

    textureAtlas_ = LMTextureAtlas::textureAtlasWithFile(tile, itemsToRender);
    if (!textureAtlas_) {
        LUMARALOG("AtlasNode: could not initialise the atlas with %s", lmLoggablePath(tile).c_str());
        return false;
    }
    // These three read the atlas's texture, so they run only after the atlas has loaded.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // Drawing starts with the whole capacity.
    quadsToDraw_ = itemsToRender;
    return true;
}

// A zero cell size would divide by zero: such a grid holds no items.
void LMAtlasNode::calculateMaxItems()
{
    const LMTexture2D* texture = textureAtlas_->texture();
    const Size size = texture ? texture->contentSizeInPixels() : Size{};
    // A 256 by 128 pixel texture with 32-pixel cells gives 8 cells per row and 4 per column.
    itemsPerColumn_ = itemHeight_ ? static_cast<uint64_t>(size.height) / itemHeight_ : 0;
    itemsPerRow_ = itemWidth_ ? static_cast<uint64_t>(size.width) / itemWidth_ : 0;
}

void LMAtlasNode::updateAtlasValues()
{
    LMAssert(false, "updateAtlasValue not overriden");
}

// A grid without a whole cell across keeps every cell on the first row.
void LMAtlasNode::updateCellQuad(uint64_t cell, float x, float y, uint64_t index)
{
    const LMTexture2D* texture = textureAtlas_->texture();
    const float textureWide = static_cast<float>(texture->pixelsWide());
    const float textureHigh = static_cast<float>(texture->pixelsHigh());
    const uint64_t column = itemsPerRow_ ? cell % itemsPerRow_ : cell;
    // On that texture, cell 10 is column 2, row 1. Its u runs from 0.25 to 0.375 and its v from
    // 0.25 to 0.5, with v growing downward from the top row.
    const uint64_t row = itemsPerRow_ ? cell / itemsPerRow_ : 0;
    const float w = static_cast<float>(itemWidth_);
    const float h = static_cast<float>(itemHeight_);
    const float left = static_cast<float>(column) * w / textureWide;
    const float right = left + w / textureWide;
    const float top = static_cast<float>(row) * h / textureHigh;
    const float bottom = top + h / textureHigh;
    // The corners are in the order top-left, bottom-left, top-right, bottom-right.
    const lmV3F_C4B_T2F_Quad quad{corner(x, y + h, left, top), corner(x, y, left, bottom),
                                  corner(x + w, y + h, right, top), corner(x + w, y, right, bottom)};
    textureAtlas_->updateQuad(&quad, index);
}

void LMAtlasNode::draw()
{
    LMNode::draw();
    // With the colour array off, the single glColor4ub call tints every quad. The array is
    // switched back on afterwards.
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
    // A premultiplied texture leaves the current blend function unchanged.
    if (!hasPremultipliedAlpha(textureAtlas_->texture()))
        blendFunc_ = kLMBlendFuncStraightAlpha;
}

void LMAtlasNode::setTexture(LMTexture2D* texture)
{
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}
