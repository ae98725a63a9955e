#pragma once
// A node that shows a rectangle of a texture as one quad. It draws itself (self-render), or,
// once a sprite batch node adds it, keeps its quad in the batch node's atlas in the batch
// node's space and rewrites it in updateTransform when it is dirty (batch-render).
//
// Geometry of the quad is in pixels. Colour follows the node convention: with
// opacityModifyRGB on (textures with premultiplied alpha) the quad's colour is the caller's
// colour multiplied by opacity / 255.

#include "actions/LMAnimate.h"
#include "nodes/LMNode.h"
#include "sprites/LMSpriteBatchNode.h"
#include "sprites/lmQuadShape.h"
#include "support/lmBlend.h"
#include "support/lmColorStore.h"
#include "support/LMProtocols.h"
#include "support/lmTypes.h"
#include "textures/LMTextureAtlas.h"

#include <cstdint>
#include <string>

class Image;
class LMSpriteFrame;
class LMTexture2D;

// Which parts of a sprite's own transform its batch-rendered children take over.
enum lmHonorParentTransform : int32_t {
    LM_HONOR_PARENT_TRANSFORM_TRANSLATE = kLMTransformTranslate,
    LM_HONOR_PARENT_TRANSFORM_ROTATE = kLMTransformRotate,
    LM_HONOR_PARENT_TRANSFORM_SCALE = kLMTransformScale,
    LM_HONOR_PARENT_TRANSFORM_SKEW = kLMTransformSkew,
    LM_HONOR_PARENT_TRANSFORM_ALL = kLMTransformAll,
};

// Aligned to a cache line, so that the node's first line, all a batch-drawn move reaches, is
// one line.
class alignas(64) LMSprite : public LMNode,
                 public LMRGBAProtocol,
                 public LMTextureProtocol,
                 public LMBlendProtocol,
                 public LMFlipProtocol,
                 public LMFrameDisplayProtocol {
public:
    // No texture, empty rectangle.
    static LMRef<LMSprite> sprite();
    // The texture's whole content.
    static LMRef<LMSprite> spriteWithTexture(LMTexture2D* texture);
    // `rect` in points.
    static LMRef<LMSprite> spriteWithTexture(LMTexture2D* texture, Rect rect);
    // Through the texture cache; null when the file cannot be loaded.
    static LMRef<LMSprite> spriteWithFile(const std::string& filename);
    static LMRef<LMSprite> spriteWithFile(const std::string& filename, Rect rect);
    // Through the texture cache under `key`; null when no texture can be made.
    static LMRef<LMSprite> spriteWithCGImage(const Image* image, const std::string& key);
    // Made for a batch node (its texture) but not yet added to it.
    static LMRef<LMSprite> spriteWithBatchNode(LMSpriteBatchNode* batchNode, Rect rect);
    static LMRef<LMSprite> spriteWithBatchNodeRectInPixels(LMSpriteBatchNode* batchNode, Rect rect);
    static LMRef<LMSprite> spriteWithSpriteFrame(LMSpriteFrame* frame);
    // From the shared sprite-frame cache; an unknown name fails an assertion.
    static LMRef<LMSprite> spriteWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithTexture(LMTexture2D* texture, Rect rect);
    virtual bool initWithTexture(LMTexture2D* texture);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, Rect rect);
    virtual bool initWithCGImage(const Image* image, const std::string& key);
    virtual bool initWithBatchNode(LMSpriteBatchNode* batchNode, Rect rect);
    virtual bool initWithBatchNodeRectInPixels(LMSpriteBatchNode* batchNode, Rect rect);
    virtual bool initWithSpriteFrame(LMSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // --- Render mode ------------------------------------------------------------------------
    // Back to drawing itself: no atlas, no batch node, local vertices.
    void useSelfRender();
    // The batch node's atlas receives the quad from now on.
    void useBatchNode(LMSpriteBatchNode* batchNode);

    // --- Texture rectangle ------------------------------------------------------------------
    // `rect` in points; untrimmed size = rectangle size.
    void setTextureRect(Rect rect);
    // Rectangle and untrimmed size in pixels; `rotated`: stored turned 90° in the texture.
    void setTextureRectInPixels(Rect rect, bool rotated, Size untrimmedSize);
    void updateTextureCoords(Rect rectInPixels);
    // In points.
    Rect textureRect() const { return rect_; }
    bool textureRectRotated() const { return rectRotated_; }
    Point offsetPositionInPixels() const { return offsetPositionInPixels_; }
    // In batch-render with the vertices the atlas holds.
    lmV3F_C4B_T2F_Quad quad() const;

    // --- Batch support ----------------------------------------------------------------------
    // Rewrites the quad in the atlas when dirty (batch-render only).
    virtual void updateTransform();
    void setDirtyRecursively(bool dirty);
    bool dirty() const { return batchMarks_.dirty; }
    // Marked from outside, the quad is worked out whole.
    void setDirty(bool dirty)
    {
        batchMarks_.dirty = dirty;
        forgetQuadShape();
    }
    uint64_t atlasIndex() const { return batchAtlasIndex_; }
    // The batch node keeps shapes by atlas index: a sprite that changes slot works its shape out
    // again.
    void setAtlasIndex(uint64_t index)
    {
        LMAssert(index <= kLMSpriteIndexNotInitialized, "atlas index out of range");
        if (index != batchAtlasIndex_)
            forgetQuadShape();
        batchAtlasIndex_ = static_cast<uint32_t>(index);
    }
    LMTextureAtlas* textureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(LMTextureAtlas* atlas)
    {
        textureAtlas_ = atlas;
        forgetQuadShape();
    }
    LMSpriteBatchNode* batchNode() const { return batchNode_; }
    void setBatchNode(LMSpriteBatchNode* batchNode)
    {
        batchNode_ = batchNode;
        forgetQuadShape();
    }
    bool usesBatchNode() const { return batchMarks_.usesBatchNode; }
    void setUsesBatchNode(bool uses) { batchMarks_.usesBatchNode = uses; }
    // Its next rewrite works the quad's shape out whole instead of moving the kept one: after
    // any change besides a move, or of its slot, atlas or batch node.
    void forgetQuadShape() { batchMarks_.shapeKept = false; }
    int32_t honorParentTransform() const { return honorParentTransform_; }
    void setHonorParentTransform(int32_t honor) { honorParentTransform_ = honor; }

    // --- Appearance -------------------------------------------------------------------------
    bool flipX() const { return flipX_; }
    void setFlipX(bool flip) override;
    bool flipY() const { return flipY_; }
    void setFlipY(bool flip) override;

    // The caller's colour.
    lmColor3B color() const override { return colorStore_.color(); }
    void setColor(lmColor3B color) override;
    GLubyte opacity() const override { return colorStore_.opacity(); }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return colorStore_.doesOpacityModifyRGB(); }
    // Writes colour and opacity into the four corners (and into the atlas in batch-render).
    void updateColor();

    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // Follows the texture's premultiplied-alpha flag (self-render only).
    void updateBlendFunc();
    // In batch-render the atlas's texture.
    LMTexture2D* texture() const override;
    // Self-render only.
    void setTexture(LMTexture2D* texture) override;

    // --- Frames -----------------------------------------------------------------------------
    // `frame` must be an LMSpriteFrame: its texture, rectangle, rotation and trimming.
    void setDisplayFrame(LMObject* frame) override;
    // Frame number `index` of the animation of that name in the shared animation cache.
    void setDisplayFrameWithAnimationName(const std::string& animationName, uint64_t index);
    // Same rectangle in points and same texture name.
    bool isFrameDisplayed(LMObject* frame) override;
    // A new LMSpriteFrame of what the sprite shows now.
    LMRef<LMObject> displayedFrame() override;

    // --- Node overrides ---------------------------------------------------------------------
    void draw() override;
    void addChild(LMNode* child, int64_t z, int64_t tag) override;
    using LMNode::addChild;
    void reorderChild(LMNode* child, int64_t z) override;
    void removeChild(LMNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setIsRelativeAnchorPoint(bool relative) override;
    void setContentSize(Size size) override;
    void setContentSizeInPixels(Size size) override;

    void setPosition(Point position) override;
    void setPositionInPixels(Point position) override;
    void setRotation(float degrees) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setScale(float scale) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(Point anchor) override;
    void setVisible(bool visible) override;

    std::string description() const override;

protected:
    LMSprite() = default;

private:
    // A change of anything but the position: the quad's shape is worked out again.
    void markDirtyForBatch()
    {
        forgetQuadShape();
        markMovedForBatch();
    }
    // Inline: every moving sprite calls it each frame, and it reads nothing of the sprite beyond
    // the node's first cache line. The change is counted as visible through the atlas, once
    // between two of its draws: the batch node rewrites dirty quads before it draws them.
    void markMovedForBatch()
    {
        if (!batchMarks_.usesBatchNode || batchMarks_.recursiveDirty)
            return;
        batchMarks_.dirty = batchMarks_.recursiveDirty = true;
        if (visible())
            (batchNode_ ? batchNode_->textureAtlas() : textureAtlas_)->noteVisibleChange();
        if (batchMarks_.hasChildren)
            setDirtyRecursively(true);
    }
    // The whole quad worked out again and copied into the atlas: kept out of updateTransform, so
    // that a sprite that only moved passes through a function without a stack frame.
    [[gnu::noinline]] void rewriteQuad();
    void setSelfRenderVertices();
    void setInvisibleQuad();
    void writeQuadThroughAncestors();

    // The four corners under a transform, and its translation.
    lmQuadShape shapeUnder(const AffineTransform& m) const;

    lmBlendFunc blendFunc_ = kLMBlendFuncDefault;
    LMRef<LMTexture2D> texture_;
    Rect rect_;
    LMTextureAtlas* textureAtlas_ = nullptr;
    int32_t honorParentTransform_ = LM_HONOR_PARENT_TRANSFORM_ALL;
    Point offsetPositionInPixels_;
    Rect rectInPixels_;
    lmV3F_C4B_T2F_Quad quad_{};
    bool rectRotated_ = false;
    lmColorStore colorStore_;
    bool flipX_ = false;
    bool flipY_ = false;

protected:
    // The trimmed rectangle's offset from the untrimmed image's centre, before flipping (set
    // from sprite frames).
    Point unflippedOffsetPositionFromCenter_;
};
