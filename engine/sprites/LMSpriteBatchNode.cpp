#include "sprites/LMSpriteBatchNode.h"

#include "nodes/lmClassName.h"
#include "sprites/LMSprite.h"
#include "support/lmBlend.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "Log.h"

#include <algorithm>
#include <cinttypes>

namespace {

LMSprite* spriteAt(const LMArray* array, uint64_t index)
{
    return static_cast<LMSprite*>(array->objectAtIndex(index));
}

uint64_t indexFromEnd(const LMArray* array, const LMObject* object)
{
    for (uint64_t i = array->count(); i > 0; --i) {
        if (array->objectAtIndex(i - 1) == object)
            return i - 1;
    }
    return kLMNotFound;
}

GLuint textureName(const LMTexture2D* texture)
{
    return texture ? texture->name() : 0;
}

} // namespace

LMRef<LMSpriteBatchNode> LMSpriteBatchNode::batchNodeWithTexture(LMTexture2D* texture)
{
    return batchNodeWithTexture(texture, kLMSpriteBatchNodeDefaultCapacity);
}

LMRef<LMSpriteBatchNode> LMSpriteBatchNode::batchNodeWithTexture(LMTexture2D* texture, uint64_t capacity)
{
    return lmInit(new LMSpriteBatchNode, [&](LMSpriteBatchNode& b) { return b.initWithTexture(texture, capacity); });
}

LMRef<LMSpriteBatchNode> LMSpriteBatchNode::batchNodeWithFile(const std::string& file)
{
    return batchNodeWithFile(file, kLMSpriteBatchNodeDefaultCapacity);
}

LMRef<LMSpriteBatchNode> LMSpriteBatchNode::batchNodeWithFile(const std::string& file, uint64_t capacity)
{
    return lmInit(new LMSpriteBatchNode, [&](LMSpriteBatchNode& b) { return b.initWithFile(file, capacity); });
}

bool LMSpriteBatchNode::initWithTexture(LMTexture2D* texture, uint64_t capacity)
{
    if (!LMNode::init())
        return false;
    blendFunc_ = kLMBlendFuncDefault;
    textureAtlas_ = LMTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!textureAtlas_)
        return false;
    updateBlendFunc();
    childrenAlloc();
    descendants_ = LMArray::arrayWithCapacity(capacity);
    return true;
}

bool LMSpriteBatchNode::initWithFile(const std::string& file, uint64_t capacity)
{
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get(), capacity);
}

std::string LMSpriteBatchNode::description() const
{
    return lmFormat("<%s = %08" PRIXPTR " | Tag = %" PRId64 ">", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), tag());
}

LMSprite* LMSpriteBatchNode::childSprite(uint64_t index) const
{
    return spriteAt(children(), index);
}

LMSprite* LMSpriteBatchNode::descendantAt(uint64_t index) const
{
    return spriteAt(descendants_.get(), index);
}

// --- Drawing ------------------------------------------------------------------------------------

void LMSpriteBatchNode::visit()
{
    if (!visible())
        return;
    glPushMatrix();
    const bool gridActive = grid() && grid()->active();
    if (gridActive) {
        grid()->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive)
        grid()->afterDraw(this);
    glPopMatrix();
}

void LMSpriteBatchNode::draw()
{
    LMNode::draw();
    if (textureAtlas_->totalQuads() == 0)
        return;
    for (LMObject* descendant : *descendants_)
        static_cast<LMSprite*>(descendant)->updateTransform();
    const lmBlendScope blendScope(blendFunc_);
    textureAtlas_->drawQuads();
}

// --- Children -----------------------------------------------------------------------------------

void LMSpriteBatchNode::addChild(LMNode* child, int64_t z, int64_t tag)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    auto* sprite = dynamic_cast<LMSprite*>(child);
    LMAssert(sprite != nullptr, "LMSpriteBatchNode only supports LMSprites as children");
    LMAssert(textureName(sprite->texture()) == textureName(texture()), "LMSprite is not using the same texture id");
    LMNode::addChild(child, z, tag);
    insertChild(sprite, atlasIndexForChild(sprite, z));
}

void LMSpriteBatchNode::reorderChild(LMNode* child, int64_t z)
{
    LMAssert(child != nullptr, "Child must be non-nil");
    LMAssert(children()->containsObject(child), "Child doesn't belong to Sprite");
    if (z == child->zOrder())
        return;
    LMRef<LMNode> keep(child);
    removeChild(child, false);
    addChild(child, z, child->tag());
}

void LMSpriteBatchNode::removeChild(LMNode* child, bool cleanup)
{
    if (!child)
        return;
    LMAssert(children()->containsObject(child), "LMSpriteBatchNode doesn't contain the sprite. Can't remove it");
    removeSpriteFromAtlas(static_cast<LMSprite*>(child));
    LMNode::removeChild(child, cleanup);
}

void LMSpriteBatchNode::removeChildAtIndex(uint64_t index, bool cleanup)
{
    removeChild(childSprite(index), cleanup);
}

// Every descendant, at any depth, goes back to self-render: none may keep pointing at this atlas.
void LMSpriteBatchNode::releaseDescendants()
{
    for (uint64_t i = 0; i < descendants_->count(); ++i)
        descendantAt(i)->useSelfRender();
}

LMSpriteBatchNode::~LMSpriteBatchNode()
{
    if (descendants_)
        releaseDescendants();
}

void LMSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    releaseDescendants();
    LMNode::removeAllChildrenWithCleanup(cleanup);
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

// --- Atlas index bookkeeping --------------------------------------------------------------------

// A sprite just added sits at or near the end of its siblings (they are kept in z order and
// usually added in it), so the search starts there.
uint64_t LMSpriteBatchNode::atlasIndexForChild(LMSprite* sprite, int64_t z)
{
    LMArray* siblings = sprite->parent()->children();
    const uint64_t i = indexFromEnd(siblings, sprite);
    LMSprite* previous = i > 0 ? spriteAt(siblings, i - 1) : nullptr;

    if (sprite->parent() == this)
        return previous ? highestAtlasIndexInChild(previous) + 1 : 0;

    auto* p = static_cast<LMSprite*>(sprite->parent());
    if (previous)
        return (previous->zOrder() < 0) == (z < 0) ? highestAtlasIndexInChild(previous) + 1 : p->atlasIndex() + 1;
    if (z >= 0)
        return p->atlasIndex() + 1;
    // First of the children drawn before p: in front of the others already in the atlas.
    LMSprite* next = i + 1 < siblings->count() ? spriteAt(siblings, i + 1) : nullptr;
    if (next && next->zOrder() < 0 && next->atlasIndex() != kLMSpriteIndexNotInitialized)
        return lowestAtlasIndexInChild(next);
    return p->atlasIndex();
}

// The last quad of the sprite's subtree: its last child's when that child draws after the
// sprite (z >= 0), else the sprite's own.
uint64_t LMSpriteBatchNode::highestAtlasIndexInChild(LMSprite* sprite)
{
    LMArray* kids = sprite->children();
    if (!kids || kids->count() == 0)
        return sprite->atlasIndex();
    auto* last = static_cast<LMSprite*>(kids->lastObject());
    return last->zOrder() >= 0 ? highestAtlasIndexInChild(last) : sprite->atlasIndex();
}

// The first quad of the sprite's subtree: its first child's when that child draws before the
// sprite (z < 0), else the sprite's own.
uint64_t LMSpriteBatchNode::lowestAtlasIndexInChild(LMSprite* sprite)
{
    LMArray* kids = sprite->children();
    if (!kids || kids->count() == 0)
        return sprite->atlasIndex();
    LMSprite* first = spriteAt(kids, 0);
    return first->zOrder() < 0 ? lowestAtlasIndexInChild(first) : sprite->atlasIndex();
}

void LMSpriteBatchNode::insertChild(LMSprite* sprite, uint64_t index)
{
    // Read while the sprite is outside the atlas: its own quad, not a slot's.
    const lmV3F_C4B_T2F_Quad quad = sprite->quad();
    sprite->useBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity())
        increaseAtlasCapacity();
    textureAtlas_->insertQuad(&quad, index);

    descendants_->insertObject(sprite, index);
    for (uint64_t i = index + 1; i < descendants_->count(); ++i) {
        LMSprite* later = descendantAt(i);
        later->setAtlasIndex(later->atlasIndex() + 1);
    }

    // Children added while the sprite drew itself may be plain nodes: they cannot join the atlas.
    LMArray* kids = sprite->children();
    for (uint64_t i = 0; kids && i < kids->count(); ++i) {
        auto* child = dynamic_cast<LMSprite*>(kids->objectAtIndex(i));
        LMAssert(child != nullptr, "LMSprite only supports LMSprites as children when using LMSpriteBatchNode");
        insertChild(child, atlasIndexForChild(child, child->zOrder()));
    }
}

void LMSpriteBatchNode::removeSpriteFromAtlas(LMSprite* sprite)
{
    textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
    sprite->useSelfRender();

    const uint64_t index = descendants_->indexOfObject(sprite);
    if (index != kLMNotFound) {
        descendants_->removeObjectAtIndex(index);
        for (uint64_t i = index; i < descendants_->count(); ++i) {
            LMSprite* later = descendantAt(i);
            later->setAtlasIndex(later->atlasIndex() - 1);
        }
    }

    LMArray* kids = sprite->children();
    for (uint64_t i = 0; kids && i < kids->count(); ++i)
        removeSpriteFromAtlas(spriteAt(kids, i));
}

// Sprites are moved, not only renumbered, so that descendant k keeps atlas index k and its quad.
uint64_t LMSpriteBatchNode::rebuildIndexInOrder(LMNode* node, uint64_t index)
{
    LMArray* kids = node->children();
    uint64_t i = 0;
    for (; kids && i < kids->count() && spriteAt(kids, i)->zOrder() < 0; ++i)
        index = rebuildIndexInOrder(spriteAt(kids, i), index);
    if (node != this)
        moveDescendant(static_cast<LMSprite*>(node), index++);
    for (; kids && i < kids->count(); ++i)
        index = rebuildIndexInOrder(spriteAt(kids, i), index);
    return index;
}

// Moves the sprite's quad and descendant entry to `index`; the ones between shift by one.
void LMSpriteBatchNode::moveDescendant(LMSprite* sprite, uint64_t index)
{
    const uint64_t from = sprite->atlasIndex();
    if (from == index)
        return;
    textureAtlas_->insertQuadFromIndex(from, index);
    LMRef<LMSprite> keep(sprite);
    descendants_->removeObjectAtIndex(from);
    descendants_->insertObject(sprite, index);
    for (uint64_t k = std::min(from, index); k <= std::max(from, index); ++k)
        descendantAt(k)->setAtlasIndex(k);
}

// The last step is cut to the 16-bit index limit, so only a sprite beyond it is refused.
void LMSpriteBatchNode::increaseAtlasCapacity()
{
    const uint64_t capacity = textureAtlas_->capacity();
    const uint64_t quantity = std::min((capacity * 4 + 4) / 3, LMTextureAtlas::kMaxCapacity);
    const bool resized = quantity > capacity && textureAtlas_->resizeCapacity(quantity);
    LMAssert(resized, "XXX: LMSpriteBatchNode#increaseAtlasCapacity SHALL handle this assert");
}

// --- Quads without sprites -------------------------------------------------------------------------

void LMSpriteBatchNode::addQuadFromSprite(LMSprite* sprite, uint64_t index)
{
    LMAssert(sprite != nullptr, "Argument must be non-nil");
    while (index >= textureAtlas_->capacity() || textureAtlas_->totalQuads() == textureAtlas_->capacity())
        increaseAtlasCapacity();
    const lmV3F_C4B_T2F_Quad quad = sprite->quad();
    sprite->useBatchNode(this);
    sprite->setAtlasIndex(index);
    textureAtlas_->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

LMSpriteBatchNode* LMSpriteBatchNode::addSpriteWithoutQuad(LMSprite* sprite, uint64_t index, int64_t tag)
{
    LMAssert(sprite != nullptr, "Argument must be non-nil");
    sprite->setAtlasIndex(index);
    uint64_t i = 0;
    while (i < descendants_->count() && descendantAt(i)->atlasIndex() < index)
        ++i;
    descendants_->insertObject(sprite, i);
    LMNode::addChild(sprite, static_cast<int64_t>(index), tag);
    return this;
}

// --- Kept shapes -----------------------------------------------------------------------------------

// Grows with the atlas, never per frame: a sprite keeps its shape only when it is worked out whole.
void LMSpriteBatchNode::keepShape(uint64_t atlasIndex, const lmQuadShape& shape)
{
    if (atlasIndex >= quadShapes_.size())
        quadShapes_.resize(std::max(atlasIndex + 1, textureAtlas_->capacity()));
    quadShapes_[atlasIndex] = shape;
}

// --- Blending and texture -----------------------------------------------------------------------

// Moves write into this node's atlas: the shapes kept for the old one are worked out again.
void LMSpriteBatchNode::setTextureAtlas(LMTextureAtlas* atlas)
{
    textureAtlas_ = LMRef<LMTextureAtlas>(atlas);
    for (uint64_t i = 0; descendants_ && i < descendants_->count(); ++i)
        descendantAt(i)->forgetQuadShape();
}

void LMSpriteBatchNode::updateBlendFunc()
{
    const LMTexture2D* tex = textureAtlas_->texture();
    if (!tex || !tex->hasPremultipliedAlpha())
        blendFunc_ = kLMBlendFuncStraightAlpha;
}

void LMSpriteBatchNode::setTexture(LMTexture2D* texture)
{
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}
