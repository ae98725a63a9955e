#pragma once
// Draws many sprites that share one texture with a single draw call. Its sprite children, and
// their sprite children at any depth ("descendants"), each own one quad of the node's atlas, at
// the index at which they would have been drawn one by one: negative-z children before their
// parent, then the parent, then the others.

#include "nodes/LMNode.h"
#include "sprites/lmQuadShape.h"
#include "support/LMArray.h"
#include "support/lmBlend.h"
#include "support/LMProtocols.h"
#include "textures/LMTextureAtlas.h"

#include <cstdint>
#include <string>
#include <vector>

class LMSprite;

inline constexpr uint64_t kLMSpriteBatchNodeDefaultCapacity = 29;

class LMSpriteBatchNode : public LMNode, public LMTextureProtocol, public LMBlendProtocol {
public:
    static LMRef<LMSpriteBatchNode> batchNodeWithTexture(LMTexture2D* texture);
    static LMRef<LMSpriteBatchNode> batchNodeWithTexture(LMTexture2D* texture, uint64_t capacity);
    // Through the texture cache; null when the file cannot be loaded.
    static LMRef<LMSpriteBatchNode> batchNodeWithFile(const std::string& file);
    static LMRef<LMSpriteBatchNode> batchNodeWithFile(const std::string& file, uint64_t capacity);
    virtual bool initWithTexture(LMTexture2D* texture, uint64_t capacity);
    virtual bool initWithFile(const std::string& file, uint64_t capacity);

    // --- Node overrides: children are LMSprites with the atlas's texture ---------------------
    // Draws itself and, through the atlas, all descendants; children are not visited.
    void visit() override;
    void draw() override;
    void addChild(LMNode* child, int64_t z, int64_t tag) override;
    using LMNode::addChild;
    void reorderChild(LMNode* child, int64_t z) override;
    void removeChild(LMNode* child, bool cleanup) override;
    void removeChildAtIndex(uint64_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- Atlas index bookkeeping (also used by sprites for their own children) -------------
    // The index a child of a descendant (or of this node) takes at z, given its place among
    // its siblings.
    uint64_t atlasIndexForChild(LMSprite* sprite, int64_t z);
    // Puts the sprite (then its children) into the atlas and the descendants at `index`.
    void insertChild(LMSprite* sprite, uint64_t index);
    // Takes the sprite and its children out; they go back to self-render.
    void removeSpriteFromAtlas(LMSprite* sprite);
    // Puts the subtree of `node` back in drawing order from `index` (where its quads start),
    // moving quads and descendants along; answers the next free index.
    uint64_t rebuildIndexInOrder(LMNode* node, uint64_t index);
    // The last and first atlas index of the sprite's subtree.
    uint64_t highestAtlasIndexInChild(LMSprite* sprite);
    uint64_t lowestAtlasIndexInChild(LMSprite* sprite);
    // Grows the capacity by a third plus one, up to LMTextureAtlas::kMaxCapacity; asserts when
    // the atlas is already that large or cannot grow.
    void increaseAtlasCapacity();

    // --- Quads without sprites (tile-map layers) ---------------------------------------------------
    // Inserts the quad the sprite computes at `index` without adding the sprite: one sprite can
    // so build the quads of many tiles. Grows the atlas as needed.
    void addQuadFromSprite(LMSprite* sprite, uint64_t index);
    // Adds the sprite as a child whose quad is already in the atlas at `index`; the sprite goes
    // among the descendants before the first one at that index or later.
    LMSpriteBatchNode* addSpriteWithoutQuad(LMSprite* sprite, uint64_t index, int64_t tag);

    // --- Blending, texture, atlas -------------------------------------------------------------
    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // A texture without premultiplied alpha blends with its own alpha.
    void updateBlendFunc();
    LMTexture2D* texture() const override { return textureAtlas_->texture(); }
    void setTexture(LMTexture2D* texture) override;
    LMTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(LMTextureAtlas* atlas);
    // In atlas order: descendant k has atlas index k.
    LMArray* descendants() const { return descendants_.get(); }

    // The shape of the quad at an atlas index as its sprite last worked it out, for a sprite
    // placed straight on this node (see LMSprite::updateTransform). Kept here, side by side in
    // atlas order, rather than in each sprite: a frame of moving sprites reads them in a row.
    const lmQuadShape& keptShape(uint64_t atlasIndex) const { return quadShapes_[atlasIndex]; }
    void keepShape(uint64_t atlasIndex, const lmQuadShape& shape);

    std::string description() const override;

protected:
    LMSpriteBatchNode() = default;
    ~LMSpriteBatchNode() override;

private:
    void releaseDescendants();
    LMSprite* childSprite(uint64_t index) const;
    LMSprite* descendantAt(uint64_t index) const;
    void moveDescendant(LMSprite* sprite, uint64_t index);

    LMRef<LMTextureAtlas> textureAtlas_;
    lmBlendFunc blendFunc_ = kLMBlendFuncDefault;
    LMRef<LMArray> descendants_;
    // By atlas index; a slot is read only while its sprite says it kept its shape there.
    std::vector<lmQuadShape> quadShapes_;
};
