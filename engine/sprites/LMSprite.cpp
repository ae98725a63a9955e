/*
 * Builds and maintains a sprite: a textured quad drawn either on its own or through a batch node's
 * texture atlas. Every init ends in init(), which resets the sprite to self-render with no texture
 * and white corners. The texture-rect setters then derive the pixel rectangle, the texture
 * coordinates and the offset. In self-render the quad's vertices follow the rectangle at once and
 * draw() sends the quad to GL. In batch-render the setters only mark the sprite dirty, and
 * updateTransform later writes its vertices into the atlas, either from a shape the batch node
 * keeps or through the ancestor sprites. Colour changes go straight into the atlas slot once there
 * is one.
 */
#include "sprites/LMSprite.h"

#include "files/lmContentScale.h"
#include "nodes/lmClassName.h"
#include "sprites/LMAnimationCache.h"
#include "sprites/LMSpriteBatchNode.h"
#include "sprites/LMSpriteFrame.h"
#include "sprites/LMSpriteFrameCache.h"
#include "support/lmBlend.h"
#include "support/lmQuadStrip.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureAtlas.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <cinttypes>
#include <utility>

namespace {

// Compares GL texture names, treating a null texture as name 0, so two texture objects with the
// same name count as the same texture.
bool sameTextureName(const LMTexture2D* a, const LMTexture2D* b)
{
    return (a ? a->name() : 0) == (b ? b->name() : 0);
}

// Scales origin and size alike; setTextureRect uses the content scale factor to go to pixels, and
// setTextureRectInPixels uses its inverse to come back.
Rect scaledRect(Rect rect, double factor)
{
    return RectMake(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
                    rect.size.height * factor);
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

LMRef<LMSprite> LMSprite::sprite()
{
    return lmInit(new LMSprite, [](LMSprite& s) { return s.init(); });
}

LMRef<LMSprite> LMSprite::spriteWithTexture(LMTexture2D* texture)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithTexture(texture); });
}

LMRef<LMSprite> LMSprite::spriteWithTexture(LMTexture2D* texture, Rect rect)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithTexture(texture, rect); });
}

LMRef<LMSprite> LMSprite::spriteWithFile(const std::string& filename)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithFile(filename); });
}

LMRef<LMSprite> LMSprite::spriteWithFile(const std::string& filename, Rect rect)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithFile(filename, rect); });
}

LMRef<LMSprite> LMSprite::spriteWithCGImage(const Image* image, const std::string& key)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithCGImage(image, key); });
}

LMRef<LMSprite> LMSprite::spriteWithBatchNode(LMSpriteBatchNode* batchNode, Rect rect)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithBatchNode(batchNode, rect); });
}

LMRef<LMSprite> LMSprite::spriteWithBatchNodeRectInPixels(LMSpriteBatchNode* batchNode, Rect rect)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithBatchNodeRectInPixels(batchNode, rect); });
}

LMRef<LMSprite> LMSprite::spriteWithSpriteFrame(LMSpriteFrame* frame)
{
    return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithSpriteFrame(frame); });
}

LMRef<LMSprite> LMSprite::spriteWithSpriteFrameName(const std::string& name)
{
    LMSpriteFrame* frame = LMSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    // The frame cache gives null for a name it does not know; the assertion reports that before
    // spriteWithSpriteFrame is reached.
    LMAssert(frame != nullptr, "Invalid spriteFrameName: %s", name.c_str());
    return spriteWithSpriteFrame(frame);
}

bool LMSprite::init()
{
    if (!LMNode::init())
        return false;
    batchMarks_.dirty = batchMarks_.recursiveDirty = false;
    // Leaves batch-render before setTexture runs below, because setTexture asserts that the sprite
    // is not using a batch node.
    useSelfRender();
    colorStore_ = {};
    blendFunc_ = kLMBlendFuncDefault;
    // With no texture, the updateBlendFunc that setTexture calls picks the straight-alpha blend
    // and turns opacity-modify-RGB off.
    setTexture(nullptr);
    quad_ = {};
    flipX_ = flipY_ = false;
    setAnchorPoint(PointMake(0.5, 0.5));
    offsetPositionInPixels_ = PointZero;
    honorParentTransform_ = LM_HONOR_PARENT_TRANSFORM_ALL;
    batchMarks_.hasChildren = false;
    const lmColor4B white{255, 255, 255, 255};
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = white;
    // An empty rect sets the content size to zero and, in self-render, places the vertices at the
    // offset; texture coordinates stay as they are because there is no texture.
    setTextureRectInPixels(RectZero, false, SizeZero);
    return true;
}

bool LMSprite::initWithTexture(LMTexture2D* texture, Rect rect)
{
    LMAssert(texture != nullptr, "Invalid texture for sprite");
    if (!init())
        return false;
    // The texture is set before the rect so that updateTextureCoords has a pixel size to divide
    // by; without a texture the coordinates stay unset.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool LMSprite::initWithTexture(LMTexture2D* texture)
{
    LMAssert(texture != nullptr, "Invalid texture for sprite");
    // The whole texture: origin zero and the texture's content size in points.
    return initWithTexture(texture, Rect{PointZero, texture->contentSize()});
}

bool LMSprite::initWithFile(const std::string& filename)
{
    LMAssert(!filename.empty(), "Invalid filename for sprite");
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(filename);
    // A texture the cache cannot load gives false without calling initWithTexture, so that
    // function's assertion never sees null.
    return texture && initWithTexture(texture.get());
}

bool LMSprite::initWithFile(const std::string& filename, Rect rect)
{
    LMAssert(!filename.empty(), "Invalid filename for sprite");
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(filename);
    return texture && initWithTexture(texture.get(), rect);
}

// A picture the cache cannot make into a texture gives no sprite rather than an assertion.
bool LMSprite::initWithCGImage(const Image* image, const std::string& key)
{
    LMAssert(image != nullptr, "Invalid CGImageRef for sprite");
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addCGImage(image, key);
    return texture && initWithTexture(texture.get());
}

bool LMSprite::initWithBatchNode(LMSpriteBatchNode* batchNode, Rect rect)
{
    // Inits in self-render with the batch node's texture first, since setTexture asserts
    // self-render; only after that does the sprite switch to the batch node.
    if (!initWithTexture(batchNode->texture(), rect))
        return false;
    useBatchNode(batchNode);
    return true;
}

bool LMSprite::initWithBatchNodeRectInPixels(LMSpriteBatchNode* batchNode, Rect rect)
{
    if (!initWithTexture(batchNode->texture()))
        return false;
    // The rect is taken as pixels directly, skipping the scaling that setTextureRect would apply;
    // the content size becomes the rect's size.
    setTextureRectInPixels(rect, false, rect.size);
    useBatchNode(batchNode);
    return true;
}

bool LMSprite::initWithSpriteFrame(LMSpriteFrame* frame)
{
    LMAssert(frame != nullptr, "Invalid spriteFrame for sprite");
    // Inits with the frame's rect in points, then setDisplayFrame replaces it with the frame's
    // pixel rect, rotation, offset and original size.
    if (!initWithTexture(frame->texture(), frame->rect()))
        return false;
    setDisplayFrame(frame);
    return true;
}

bool LMSprite::initWithSpriteFrameName(const std::string& name)
{
    LMAssert(!name.empty(), "Invalid spriteFrameName for sprite");
    // An unknown name gives null, which initWithSpriteFrame asserts on.
    return initWithSpriteFrame(LMSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

std::string LMSprite::description() const
{
    // PRIXPTR prints the full pointer width, and the 64-bit tag and atlas index use their matching
    // formats.
    return lmFormat("<%s = %08" PRIXPTR " | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %" PRId64 " | atlasIndex = %" PRIu64
                    ">",
                    lmClassName(*this).c_str(), reinterpret_cast<uintptr_t>(this), rect_.origin.x, rect_.origin.y,
                    rect_.size.width, rect_.size.height, tag(), atlasIndex());
}

// --- Render mode --------------------------------------------------------------------------------

void LMSprite::useSelfRender()
{
    // Drops every link to an atlas so that no later update writes into a batch node's quads, then
    // places the vertices from the current offset and rect.
    setAtlasIndex(kLMSpriteIndexNotInitialized);
    batchMarks_.usesBatchNode = false;
    textureAtlas_ = nullptr;
    batchNode_ = nullptr;
    batchMarks_.dirty = batchMarks_.recursiveDirty = false;
    setSelfRenderVertices();
}

void LMSprite::useBatchNode(LMSpriteBatchNode* batchNode)
{
    batchMarks_.usesBatchNode = true;
    // From here on, texture() answers from this atlas rather than from texture_.
    setTextureAtlas(batchNode->textureAtlas());
    setBatchNode(batchNode);
}

// --- Texture rectangle --------------------------------------------------------------------------

void LMSprite::setTextureRect(Rect rect)
{
    // With factor 2, a 10x20 point rect at (3,4) becomes a 20x40 pixel rect at (6,8), which also
    // serves as the untrimmed size.
    const Rect inPixels = scaledRect(rect, lmContentScaleFactor);
    setTextureRectInPixels(inPixels, false, inPixels.size);
}

void LMSprite::setTextureRectInPixels(Rect rect, bool rotated, Size untrimmedSize)
{
    VisibleChanges::note();
    rectInPixels_ = rect;
    // Keeps the point rect in step with the pixel rect: pixels divided by the factor.
    rect_ = scaledRect(rect, 1 / lmContentScaleFactor);
    rectRotated_ = rotated;
    // The content size is set before the offset below, which is computed from it.
    setContentSizeInPixels(untrimmedSize);
    updateTextureCoords(rect);

    // The frame's offset from the centre is mirrored on each flipped axis, then the trimmed rect
    // is centred in the untrimmed size. For example, untrimmed 100x80, rect 60x40 and offset (5,0)
    // give (5+20, 0+20) = (25,20).
    Point offset = unflippedOffsetPositionFromCenter_;
    if (flipX_)
        offset.x = -offset.x;
    if (flipY_)
        offset.y = -offset.y;
    const Size size = contentSizeInPixels();
    offsetPositionInPixels_ = PointMake(offset.x + (size.width - rect.size.width) / 2,
                                        offset.y + (size.height - rect.size.height) / 2);

    // A batch sprite only marks itself for updateTransform; a self-rendered sprite rewrites its
    // vertices now.
    if (batchMarks_.usesBatchNode)
        setDirty(true);
    else
        setSelfRenderVertices();
}

void LMSprite::setSelfRenderVertices()
{
    // Corners in the sprite's own pixel space: the rect's size placed at the offset, with z zero.
    const auto x1 = static_cast<float>(offsetPositionInPixels_.x);
    const auto y1 = static_cast<float>(offsetPositionInPixels_.y);
    const float x2 = x1 + static_cast<float>(rectInPixels_.size.width);
    const float y2 = y1 + static_cast<float>(rectInPixels_.size.height);
    quad_.bl.vertices = {x1, y1, 0};
    quad_.br.vertices = {x2, y1, 0};
    quad_.tl.vertices = {x1, y2, 0};
    quad_.tr.vertices = {x2, y2, 0};
}

void LMSprite::updateTextureCoords(Rect rect)
{
    const LMTexture2D* tex = texture();
    if (!tex)
        return;
    forgetQuadShape();
    const auto wide = static_cast<float>(tex->pixelsWide());
    const auto high = static_cast<float>(tex->pixelsHigh());
    const auto x = static_cast<float>(rect.origin.x), y = static_cast<float>(rect.origin.y);
    const auto w = static_cast<float>(rect.size.width), h = static_cast<float>(rect.size.height);

    // A rotated rect lies turned in the texture, so its width spans v and its height spans u; the
    // extents swap, and each flip acts on the other axis.
    if (rectRotated_) {
        float left = x / wide, right = left + h / wide;
        float top = y / high, bottom = top + w / high;
        if (flipX_)
            std::swap(top, bottom);
        if (flipY_)
            std::swap(left, right);
        // The corners get the coordinates turned a quarter: bl takes (left, top) and tr takes
        // (right, bottom).
        quad_.bl.texCoords = {left, top};
        quad_.br.texCoords = {left, bottom};
        quad_.tl.texCoords = {right, top};
        quad_.tr.texCoords = {right, bottom};
        return;
    }
    // Coordinates are the pixel rect divided by the texture's pixel size. A rect (32,0,64,32) in a
    // 256x128 texture gives u from 0.125 to 0.375 and v from 0 to 0.25.
    float left = x / wide, right = left + w / wide;
    float top = y / high, bottom = top + h / high;
    if (flipX_)
        std::swap(left, right);
    if (flipY_)
        std::swap(top, bottom);
    // The bottom corners take the larger v, which is top plus the rect's height.
    quad_.bl.texCoords = {left, bottom};
    quad_.br.texCoords = {right, bottom};
    quad_.tl.texCoords = {left, top};
    quad_.tr.texCoords = {right, top};
}

// --- Batch-render transform ---------------------------------------------------------------------

// A sprite placed straight on the batch node takes its own node-to-parent transform, the one it
// draws with in self-render. The batch node keeps its shape under that transform, so that a
// sprite that only moved (most of them, each frame) adds its position to the shape and reads
// nothing of itself beyond the node's first cache line.
void LMSprite::updateTransform()
{
    LMAssert(batchMarks_.usesBatchNode, "updateTransform is only valid when LMSprite is being renderd using an LMSpriteBatchNode");
    // A sprite that is not dirty already has a current quad in the atlas.
    if (!batchMarks_.dirty)
        return;
    batchMarks_.dirty = batchMarks_.recursiveDirty = false;
    // Its colours and texture coordinates are in the atlas already: only the vertices are
    // written, in place.
    if (batchMarks_.shapeKept && visible()) {
        // Reached only with a kept shape and a visible sprite; otherwise rewriteQuad recomputes,
        // and for a hidden sprite that means a zero-size quad.
        lmV3F_C4B_T2F_Quad& inAtlas = batchNode_->textureAtlas()->quadToUpdate(batchAtlasIndex_);
        // The kept shape is offset by the current pixel position and given the current vertex z.
        batchNode_->keptShape(batchAtlasIndex_).placeInto(inAtlas, positionInPixels(), vertexZ());
        return;
    }
    rewriteQuad();
}

// The shape is kept only where a move will write: the batch node's atlas.
void LMSprite::rewriteQuad()
{
    // The sprite's own transform is enough only when the sprite is visible, sits directly under
    // the batch node and uses a relative anchor point; otherwise the ancestors' transforms must be
    // combined.
    const bool ownTransform = visible() && parent() == batchNode_ && isRelativeAnchorPoint();
    lmQuadShape shape;
    if (ownTransform) {
        // The shape is built at origin so the position can be added separately, both here and on
        // later moves that reuse the kept shape.
        shape = shapeUnder(transformAtOrigin());
        shape.placeInto(quad_, positionInPixels(), vertexZ());
    } else if (!visible()) {
        setInvisibleQuad();
    } else {
        writeQuadThroughAncestors();
    }
    // The local quad, colours and texture coordinates included, replaces the sprite's slot in the
    // atlas.
    textureAtlas_->updateQuad(&quad_, batchAtlasIndex_);
    // The shape is kept only in the own-transform case and only when the sprite's atlas is the
    // batch node's, since updateTransform places kept shapes into that atlas.
    if (ownTransform && batchNode_ && textureAtlas_ == batchNode_->textureAtlas()) {
        batchNode_->keepShape(batchAtlasIndex_, shape);
        batchMarks_.shapeKept = true;
    }
}

lmV3F_C4B_T2F_Quad LMSprite::quad() const
{
    // In self-render, or with an index beyond the atlas's quads, the local quad is returned
    // unchanged.
    if (!batchMarks_.usesBatchNode || batchAtlasIndex_ >= textureAtlas_->totalQuads())
        return quad_;
    // Otherwise the colours and texture coordinates come from the local copy and the vertices from
    // the atlas, where a kept-shape update writes them without touching quad_.
    lmV3F_C4B_T2F_Quad q = quad_;
    const lmV3F_C4B_T2F_Quad& inAtlas = textureAtlas_->quads()[batchAtlasIndex_];
    q.tl.vertices = inAtlas.tl.vertices;
    q.bl.vertices = inAtlas.bl.vertices;
    q.tr.vertices = inAtlas.tr.vertices;
    q.br.vertices = inAtlas.br.vertices;
    return q;
}

// The sprite's own transform, then each ancestor sprite's up to the batch node, limited to the
// parts the sprite below it honours; a hidden ancestor hides the sprite.
void LMSprite::writeQuadThroughAncestors()
{
    // Starts from the sprite's full transform and concatenates each ancestor's transform after it,
    // up to but not including the batch node.
    AffineTransform m = nodeToParentTransform();
    int32_t honor = honorParentTransform_;
    for (LMNode* p = parent(); p && p != batchNode_; p = p->parent()) {
        auto* sprite = dynamic_cast<LMSprite*>(p);
        LMAssert(sprite != nullptr, "LMSprite should be a LMSprite subclass. Probably you initialized an sprite with "
                                    "a batchnode, but you didn't add it to the batch node.");
        if (!sprite->visible()) {
            setInvisibleQuad();
            return;
        }
        // The mask of the sprite below decides which parts of this ancestor's transform apply; a
        // full mask takes the ancestor's whole node-to-parent transform.
        const AffineTransform n = honor == kLMTransformAll ? sprite->nodeToParentTransform()
                                                           : lmNodeToParentTransform(sprite->getTransformValues(), honor);
        m = AffineTransformConcat(m, n);
        // The next ancestor is limited by this ancestor's own mask.
        honor = sprite->honorParentTransform_;
    }
    // The composed transform already holds the position, so zero is added.
    shapeUnder(m).placeInto(quad_, PointZero, vertexZ());
}

// In floats, each product computed once and shared by the two corners that need it.
lmQuadShape LMSprite::shapeUnder(const AffineTransform& m) const
{
    // Returns the transform's translation plus four corners, each the linear part applied to a
    // corner of the offset rect, in the order (x1,y1), (x2,y1), (x2,y2), (x1,y2). A scale of 2
    // (a=d=2, b=c=0) with offset (0,0) and a 10x5 rect gives (0,0), (20,0), (20,10), (0,10).
    const auto a = static_cast<float>(m.a), b = static_cast<float>(m.b);
    const auto c = static_cast<float>(m.c), d = static_cast<float>(m.d);
    const auto x1 = static_cast<float>(offsetPositionInPixels_.x);
    const auto y1 = static_cast<float>(offsetPositionInPixels_.y);
    const float x2 = x1 + static_cast<float>(rectInPixels_.size.width);
    const float y2 = y1 + static_cast<float>(rectInPixels_.size.height);
    const float ax1 = a * x1, ax2 = a * x2, bx1 = b * x1, bx2 = b * x2;
    const float cy1 = c * y1, cy2 = c * y2, dy1 = d * y1, dy2 = d * y2;
    return {m.tx, m.ty, {ax1 + cy1, bx1 + dy1}, {ax2 + cy1, bx2 + dy1}, {ax2 + cy2, bx2 + dy2}, {ax1 + cy2, bx1 + dy2}};
}

void LMSprite::setInvisibleQuad()
{
    // All four vertices at the origin make a zero-area quad, which hides the sprite while it keeps
    // its atlas slot.
    quad_.bl.vertices = quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = {0, 0, 0};
}

// Marking counts as a visible change: a move of the marked sprite is not counted again.
void LMSprite::setDirtyRecursively(bool dirty)
{
    batchMarks_.dirty = batchMarks_.recursiveDirty = dirty;
    // Every marking, whether to true or to false, also forgets the kept shape.
    forgetQuadShape();
    // Only marking dirty counts as a visible change.
    if (dirty)
        noteVisibleChange();
    if (!batchMarks_.hasChildren)
        return;
    // Children are marked dirty whatever the flag is, since writeQuadThroughAncestors builds a
    // child's quad from its ancestors' transforms.
    for (uint64_t i = 0; i < children()->count(); ++i) {
        // Children that are not sprites are skipped.
        if (auto* sprite = dynamic_cast<LMSprite*>(children()->objectAtIndex(i)))
            sprite->setDirtyRecursively(true);
    }
}

// --- Transform setters --------------------------------------------------------------------------

// In batch-render the marking counts the change.
void LMSprite::setPosition(Point position)
{
    // Self-render needs no mark; LMNode handles the position.
    if (!batchMarks_.usesBatchNode) {
        LMNode::setPosition(position);
        return;
    }
    // Stored directly rather than through LMNode::setPosition; markMovedForBatch then marks the
    // sprite.
    storePosition(position);
    markMovedForBatch();
}

void LMSprite::setPositionInPixels(Point position)
{
    // Unlike setPosition, this goes through LMNode in both render modes before marking.
    LMNode::setPositionInPixels(position);
    markMovedForBatch();
}

void LMSprite::setRotation(float degrees)
{
    // This setter and the others below that change the quad's shape, not only its place, use
    // markDirtyForBatch rather than the move mark.
    LMNode::setRotation(degrees);
    markDirtyForBatch();
}

void LMSprite::setSkewX(float degrees)
{
    LMNode::setSkewX(degrees);
    markDirtyForBatch();
}

void LMSprite::setSkewY(float degrees)
{
    LMNode::setSkewY(degrees);
    markDirtyForBatch();
}

void LMSprite::setScaleX(float scale)
{
    LMNode::setScaleX(scale);
    markDirtyForBatch();
}

void LMSprite::setScaleY(float scale)
{
    LMNode::setScaleY(scale);
    markDirtyForBatch();
}

void LMSprite::setScale(float scale)
{
    LMNode::setScale(scale);
    markDirtyForBatch();
}

void LMSprite::setVertexZ(float z)
{
    LMNode::setVertexZ(z);
    markDirtyForBatch();
}

void LMSprite::setAnchorPoint(Point anchor)
{
    LMNode::setAnchorPoint(anchor);
    markDirtyForBatch();
}

void LMSprite::setVisible(bool visible)
{
    // Visibility decides between a placed quad, a zero-size quad and a quad composed through the
    // ancestors, so a change must mark the sprite.
    LMNode::setVisible(visible);
    markDirtyForBatch();
}

void LMSprite::setIsRelativeAnchorPoint(bool relative)
{
    // rewriteQuad uses the sprite's own transform only with a relative anchor point; changing the
    // flag is allowed only in self-render.
    LMAssert(!batchMarks_.usesBatchNode, "relativeTransformAnchor is invalid in LMSprite");
    LMNode::setIsRelativeAnchorPoint(relative);
}

// Both move the anchor point, in pixels, and with it the quad.
void LMSprite::setContentSize(Size size)
{
    LMNode::setContentSize(size);
    markDirtyForBatch();
}

void LMSprite::setContentSizeInPixels(Size size)
{
    LMNode::setContentSizeInPixels(size);
    markDirtyForBatch();
}

// --- Children -----------------------------------------------------------------------------------

void LMSprite::addChild(LMNode* child, int64_t z, int64_t tag)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    // The cast is checked only in batch-render; a self-rendered sprite accepts any node.
    auto* sprite = dynamic_cast<LMSprite*>(child);
    if (batchMarks_.usesBatchNode) {
        LMAssert(sprite != nullptr, "LMSprite only supports LMSprites as children when using LMSpriteBatchNode");
        // Batch children must share the sprite's texture name because their quads go into the same
        // atlas.
        LMAssert(sameTextureName(sprite->texture(), texture()), "LMSprite is not using the same texture id");
    }
    // The child joins the node tree first, then the batch node inserts it into the atlas at the
    // index it computes for that z.
    LMNode::addChild(child, z, tag);
    if (batchMarks_.usesBatchNode)
        batchNode_->insertChild(sprite, batchNode_->atlasIndexForChild(sprite, z));
    batchMarks_.hasChildren = true;
}

void LMSprite::reorderChild(LMNode* child, int64_t z)
{
    LMAssert(child != nullptr, "Child must be non-nil");
    LMAssert(children() && children()->containsObject(child), "Child doesn't belong to Sprite");
    // An unchanged z moves nothing.
    if (z == child->zOrder())
        return;
    if (!batchMarks_.usesBatchNode) {
        LMNode::reorderChild(child, z);
        return;
    }
    // Holds the child across the removal and the re-add so that it is not released in between.
    LMRef<LMNode> keep(child);
    // In batch-render, reordering takes the child's quad out of the atlas and inserts it again at
    // the index for the new z.
    removeChild(child, false);
    addChild(child, z, child->tag());
}

// Null or a node that is not a child changes nothing, also in batch-render (it must not take
// another sprite's quad out of the atlas).
void LMSprite::removeChild(LMNode* child, bool cleanup)
{
    if (!child || !children() || !children()->containsObject(child))
        return;
    // The static_cast relies on addChild having asserted that batch children are sprites.
    if (batchMarks_.usesBatchNode)
        batchNode_->removeSpriteFromAtlas(static_cast<LMSprite*>(child));
    LMNode::removeChild(child, cleanup);
    batchMarks_.hasChildren = children()->count() > 0;
}

void LMSprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (batchMarks_.usesBatchNode && children()) {
        // Each child's quad leaves the atlas before the node tree drops the children.
        for (uint64_t i = 0; i < children()->count(); ++i)
            batchNode_->removeSpriteFromAtlas(static_cast<LMSprite*>(children()->objectAtIndex(i)));
    }
    LMNode::removeAllChildrenWithCleanup(cleanup);
    batchMarks_.hasChildren = false;
}

// --- Drawing ------------------------------------------------------------------------------------

void LMSprite::draw()
{
    LMNode::draw();
    LMAssert(!batchMarks_.usesBatchNode, "If LMSprite is being rendered by LMSpriteBatchNode, LMSprite#draw SHOULD NOT be called");
    // The blend function is set for the scope of this draw.
    const lmBlendScope blendScope(blendFunc_);
    // With no texture, name 0 is bound.
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    lmDrawQuadStrip(quad_);
}

// --- Flips --------------------------------------------------------------------------------------

void LMSprite::setFlipX(bool flip)
{
    // An unchanged flag costs nothing.
    if (flipX_ == flip)
        return;
    flipX_ = flip;
    // Reapplies the current rect, rotation and size, which mirrors both the offset and the texture
    // coordinates.
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels());
}

void LMSprite::setFlipY(bool flip)
{
    if (flipY_ == flip)
        return;
    flipY_ = flip;
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels());
}

// --- Colour and opacity -------------------------------------------------------------------------

void LMSprite::setColor(lmColor3B color)
{
    colorStore_.setColor(color);
    updateColor();
}

void LMSprite::setOpacity(GLubyte opacity)
{
    colorStore_.setOpacity(opacity);
    updateColor();
}

void LMSprite::setOpacityModifyRGB(bool modify)
{
    colorStore_.setOpacityModifyRGB(modify);
    updateColor();
}

void LMSprite::updateColor()
{
    // The colour store combines colour, opacity and the opacity-modify flag into the colour that
    // is drawn.
    const lmColor4B c = colorStore_.drawnColor();
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
    if (!batchMarks_.usesBatchNode)
        return;
    // Not yet in the atlas: marking the sprite dirty makes the colour go in with the next full
    // write.
    if (batchAtlasIndex_ == kLMSpriteIndexNotInitialized) {
        batchMarks_.dirty = true;
        return;
    }
    // Uses quad() so that the atlas keeps its current vertices, which may have been written there
    // without passing through quad_.
    const lmV3F_C4B_T2F_Quad inAtlas = quad();
    textureAtlas_->updateQuad(&inAtlas, batchAtlasIndex_);
}

// --- Blending and texture -----------------------------------------------------------------------

void LMSprite::updateBlendFunc()
{
    LMAssert(!batchMarks_.usesBatchNode,
             "LMSprite: updateBlendFunc doesn't work when the sprite is rendered using a LMSpriteBatchNode");
    // A premultiplied texture gets the default blend and has opacity scale RGB; a straight-alpha
    // texture, or no texture, gets the straight-alpha blend.
    const bool premultipliedAlpha = texture_ && texture_->hasPremultipliedAlpha();
    blendFunc_ = premultipliedAlpha ? kLMBlendFuncDefault : kLMBlendFuncStraightAlpha;
    setOpacityModifyRGB(premultipliedAlpha);
}

LMTexture2D* LMSprite::texture() const
{
    // In batch-render the texture is the atlas's, and texture_ is not consulted.
    if (batchMarks_.usesBatchNode)
        return textureAtlas_ ? textureAtlas_->texture() : nullptr;
    return texture_.get();
}

void LMSprite::setTexture(LMTexture2D* texture)
{
    LMAssert(!batchMarks_.usesBatchNode, "LMSprite: setTexture doesn't work when the sprite is rendered using a LMSpriteBatchNode");
    texture_ = LMRef<LMTexture2D>(texture);
    VisibleChanges::note();
    updateBlendFunc();
}

// --- Frames -------------------------------------------------------------------------------------

void LMSprite::setDisplayFrame(LMObject* frameObject)
{
    auto* frame = dynamic_cast<LMSpriteFrame*>(frameObject);
    LMAssert(frame != nullptr, "LMSprite#setDisplayFrame. Invalid frame");
    // The offset is stored before the rect is set, since setTextureRectInPixels derives the pixel
    // offset from it.
    unflippedOffsetPositionFromCenter_ = frame->offsetInPixels();
    // The texture is replaced only when the GL name differs, so in batch-render a frame from the
    // atlas's texture never reaches setTexture's assertion.
    if (!sameTextureName(frame->texture(), texture()))
        setTexture(frame->texture());
    rectRotated_ = frame->rotated();
    setTextureRectInPixels(frame->rectInPixels(), frame->rotated(), frame->originalSizeInPixels());
}

void LMSprite::setDisplayFrameWithAnimationName(const std::string& animationName, uint64_t index)
{
    LMAssert(!animationName.empty(), "LMSprite#setDisplayFrameWithAnimationName. animationName must not be nil");
    LMAnimation* animation = LMAnimationCache::sharedAnimationCache()->animationByName(animationName);
    LMAssert(animation != nullptr, "LMSprite#setDisplayFrameWithAnimationName: Frame not found");
    // frameAt gives null for an index past the end; the assertion reports it.
    LMObject* frame = animation->frameAt(index);
    LMAssert(frame != nullptr, "LMSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame);
}

bool LMSprite::isFrameDisplayed(LMObject* frameObject)
{
    auto* frame = dynamic_cast<LMSpriteFrame*>(frameObject);
    // Compares the frame's point rect with the sprite's rect and the texture names; offset,
    // rotation and size are not compared.
    return frame && frame->rect() == rect_ && sameTextureName(frame->texture(), texture());
}

LMRef<LMObject> LMSprite::displayedFrame()
{
    // A new frame built from the current state with the unflipped offset, so the flips are not
    // part of it.
    return LMSpriteFrame::frameWithTexture(texture(), rectInPixels_, rectRotated_,
                                           unflippedOffsetPositionFromCenter_, contentSizeInPixels());
}
