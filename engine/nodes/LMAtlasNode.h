#pragma once
// A node that owns a texture atlas over a grid of equal cells of one image (tiles or
// characters). Subclasses fill the quads in updateAtlasValues; the node draws the first
// quadsToDraw of them tinted with its colour and opacity (the quads' own colours are ignored).

#include "nodes/LMNode.h"
#include "support/lmBlend.h"
#include "support/lmColorStore.h"
#include "support/LMProtocols.h"
#include "support/lmTypes.h"
#include "textures/LMTextureAtlas.h"

#include <cstdint>
#include <string>

class LMAtlasNode : public LMNode, public LMRGBAProtocol, public LMTextureProtocol, public LMBlendProtocol {
public:
    // Cell size in points; `itemsToRender` is the atlas capacity. Null when the image cannot be
    // loaded.
    static LMRef<LMAtlasNode> atlasWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                                uint64_t itemsToRender);
    virtual bool initWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                  uint64_t itemsToRender);

    // How many cells fit across and down the texture's content.
    void calculateMaxItems();
    // Writes the quads; every subclass provides it (the base fails an assertion).
    virtual void updateAtlasValues();

    void draw() override;

    // --- Colour (drawn premultiplied by opacity when opacityModifyRGB is on) ------------------
    lmColor3B color() const override { return colorStore_.color(); }
    void setColor(lmColor3B color) override { colorStore_.setColor(color); }
    GLubyte opacity() const override { return colorStore_.opacity(); }
    void setOpacity(GLubyte opacity) override { colorStore_.setOpacity(opacity); }
    void setOpacityModifyRGB(bool modify) override { colorStore_.setOpacityModifyRGB(modify); }
    bool doesOpacityModifyRGB() const override { return colorStore_.doesOpacityModifyRGB(); }
    // Follows the texture's premultiplied-alpha flag.
    void updateOpacityModifyRGB();

    // --- Blending and texture -----------------------------------------------------------------
    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // A texture without premultiplied alpha blends with its own alpha.
    void updateBlendFunc();
    LMTexture2D* texture() const override { return textureAtlas_->texture(); }
    void setTexture(LMTexture2D* texture) override;

    LMTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(LMTextureAtlas* atlas) { textureAtlas_ = LMRef<LMTextureAtlas>(atlas); }
    uint64_t quadsToDraw() const { return quadsToDraw_; }
    void setQuadsToDraw(uint64_t quads) { quadsToDraw_ = quads; }

    uint64_t itemsPerRow() const { return itemsPerRow_; }
    uint64_t itemsPerColumn() const { return itemsPerColumn_; }
    // In pixels.
    uint64_t itemWidth() const { return itemWidth_; }
    uint64_t itemHeight() const { return itemHeight_; }

protected:
    LMAtlasNode() = default;

    // Writes quad `index` as grid cell `cell` of the texture (cells count row by row from the
    // top-left) drawn one cell large with its bottom-left corner at (x, y) pixels.
    void updateCellQuad(uint64_t cell, float x, float y, uint64_t index);

    LMRef<LMTextureAtlas> textureAtlas_;
    uint64_t itemsPerRow_ = 0;
    uint64_t itemsPerColumn_ = 0;
    uint64_t itemWidth_ = 0;
    uint64_t itemHeight_ = 0;
    uint64_t quadsToDraw_ = 0;
    lmBlendFunc blendFunc_ = kLMBlendFuncDefault;
    lmColorStore colorStore_;
};
