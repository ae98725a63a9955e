#pragma once
// The base of every object in a scene: geometry (position, anchor, size, scale, rotation, skew,
// depth), a z-ordered list of children it owns, a non-owning parent pointer, an optional camera
// and grid, and the bridges to the scheduler and the action manager.
//
// Geometry is kept in points and in pixels (points x lmContentScaleFactor); transforms are in
// pixels and are recomputed only after a setter marked them dirty. Rotation is in degrees,
// positive clockwise.
//
// What the node takes from the director (built on top of it): the content scale factor
// (files/lmContentScale.h) and the view/GL point conversions (nodes/LMDirectorHooks.h). The
// running state starts at the scene: the director sends the scene onEnter, which reaches every
// node of its tree.

#include "LMObject.h"
#include "Selector.h"
#include "files/lmContentScale.h"
#include "foundation/VisibleChanges.h"
#include "nodes/LMCamera.h"
#include "nodes/LMNodeGrid.h"
#include "nodes/lmNodeTransform.h"
#include "scheduling/LMScheduler.h"
#include "support/LMArray.h"
#include "support/lmAffineTransform.h"
#include "support/lmTypes.h"

#include <cstdint>
#include <string>

class LMAction;
class LMSpriteBatchNode;
class Touch;

// The atlas index of a sprite that has no quad in an atlas.
inline constexpr uint64_t kLMSpriteIndexNotInitialized = 0xFFFFFFFF;

// The tag of a node or action that has none.
inline constexpr int64_t kLMNodeTagInvalid = -1;

class LMNode : public LMUpdatable {
public:
    static LMRef<LMNode> node();
    virtual bool init();

    // --- Tree -------------------------------------------------------------------------------
    // Children are kept sorted by z order; equal z orders stay in the order they were added.
    // A child added to a running node enters at once (onEnter, onEnterTransitionDidFinish).
    virtual void addChild(LMNode* child, int64_t z, int64_t tag);
    void addChild(LMNode* child, int64_t z);
    void addChild(LMNode* child);
    // The first child with the tag, or null.
    LMNode* getChildByTag(int64_t tag) const;

    void removeFromParentAndCleanup(bool cleanup);
    // Does nothing for null or a node that is not a child.
    virtual void removeChild(LMNode* child, bool cleanup);
    void removeChildByTag(int64_t tag, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves a child to its place for the new z order: after the children already at that z, so it
    // draws over them. Asserts that the node is a child.
    virtual void reorderChild(LMNode* child, int64_t z);

    // Null until the first child is added.
    LMArray* children() const { return children_.get(); }
    LMNode* parent() const { return parent_; }
    // Not retained: the parent owns the child, not the other way round. Virtual for nodes that
    // mirror their place in the tree elsewhere (a wrapped platform view).
    virtual void setParent(LMNode* parent) { parent_ = parent; }
    int64_t zOrder() const { return zOrder_; }
    // Only stores the z order; the parent's list is not re-sorted (see reorderChild).
    void _setZOrder(int64_t z) { zOrder_ = z; }
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    bool isRunning() const { return isRunning_; }
    bool visible() const { return visible_; }
    virtual void setVisible(bool visible);
    LMNodeGrid* grid() const { return grid_.get(); }
    void setGrid(LMNodeGrid* grid);
    // Created on first use.
    LMCamera* camera();

    // --- Geometry ---------------------------------------------------------------------------
    Point position() const { return position_; }
    virtual void setPosition(Point position)
    {
        storePosition(position);
        noteVisibleChange();
    }
    Point positionInPixels() const { return positionInPixels_; }
    virtual void setPositionInPixels(Point position);
    // Normalised: (0, 0) is the bottom-left corner of the content, (1, 1) the top-right one.
    Point anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(Point anchor);
    Point anchorPointInPixels() const { return anchorPointInPixels_; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Size contentSizeInPixels() const { return contentSizeInPixels_; }
    virtual void setContentSizeInPixels(Size size);
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    float scaleX() const { return scaleX_; }
    virtual void setScaleX(float scale);
    float scaleY() const { return scaleY_; }
    virtual void setScaleY(float scale);
    // Asserts that both scales are equal.
    float scale() const;
    virtual void setScale(float scale);
    float skewX() const { return skewX_; }
    virtual void setSkewX(float degrees);
    float skewY() const { return skewY_; }
    virtual void setSkewY(float degrees);
    // YES: the position places the anchor point; NO: it places the node's origin.
    bool isRelativeAnchorPoint() const { return isRelativeAnchorPoint_; }
    virtual void setIsRelativeAnchorPoint(bool relative);
    // Depth in points; a translation along z, not part of the cached transforms.
    float vertexZ() const { return static_cast<float>(vertexZ_ / lmContentScaleFactor); }
    virtual void setVertexZ(float z);

    // The parent-space box around the content.
    Rect boundingBox() const;
    Rect boundingBoxInPixels() const;

    // --- Transforms and conversions (transforms in pixels, points in points) ----------------
    // The geometry the transform is made of, in pixels.
    lmTransformValues getTransformValues() const
    {
        return {positionInPixels_, scaleX_, scaleY_, rotation_, skewX_, skewY_, anchorPointInPixels_, visible_};
    }
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToNodeSpace(Point worldPoint) const;
    Point convertToWorldSpace(Point nodePoint) const;
    // Relative to the anchor point rather than the node's origin.
    Point convertToNodeSpaceAR(Point worldPoint) const;
    Point convertToWorldSpaceAR(Point nodePoint) const;
    // World point to the GL view's own coordinates (through the director).
    Point convertToWindowSpace(Point nodePoint) const;
    // The touch's location in its view, to GL points through the director, then to node space.
    Point convertTouchToNodeSpace(const Touch* touch) const;
    Point convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- Life cycle and drawing -------------------------------------------------------------
    // Entering a running scene: children first, then the node's timers and actions resume.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // Leaving it: the node's timers and actions pause first, then the children leave.
    virtual void onExit();
    // Stops actions and timers for good, for the node and its children.
    virtual void cleanup();
    // Draws the node itself in its own space; the base draws nothing.
    virtual void draw();
    // Draws the subtree: children with negative z, the node, then the others.
    virtual void visit();
    // Applies the node's transform (and camera) to the GL model-view matrix.
    void transform();
    // Applies every ancestor's transform, root first.
    void transformAncestors();

    // --- Actions ----------------------------------------------------------------------------
    // Starts the action on this node (paused while the node is not running); answers it.
    LMAction* runAction(LMAction* action);
    void stopAllActions();
    void stopAction(LMAction* action);
    void stopActionByTag(int64_t tag);
    LMAction* getActionByTag(int64_t tag);
    uint64_t numberOfRunningActions();

    // --- Scheduling -------------------------------------------------------------------------
    // Calls update(dt) every frame (registered paused while the node is not running).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int64_t priority);
    void unscheduleUpdate();
    // The per-frame call of scheduleUpdate; the base does nothing.
    void update(lmTime dt) override;
    // Calls the selector every frame, or every `interval` seconds. A typed selector must be
    // of a node class and take () or (float).
    void schedule(Selector selector);
    void schedule(Selector selector, lmTime interval);
    template <class C, auto Method>
    void schedule(SelectorOf<C, Method> selector, lmTime interval = 0)
    {
        schedule(lmCheckedSelector<SelectorShape::Time, LMNode>(selector), interval);
    }
    void unschedule(Selector selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

    std::string description() const override;

    // Whether this node's draw has work for the next frame although nothing about it changed
    // (a pipeline stepped by its draw); the director draws such a frame. Default: no.
    virtual bool needsFrame() const { return false; }

protected:
    LMNode() = default;
    ~LMNode() override;

    // Marks the three cached transforms for recomputation and counts the change as visible.
    void setDirty()
    {
        markTransformsDirty();
        noteVisibleChange();
    }
    void markTransformsDirty() { isTransformDirty_ = isInverseDirty_ = isTransformGLDirty_ = true; }
    void noteVisibleChange() const
    {
        // A hidden node shows nowhere; showing it again counts.
        if (visible_)
            VisibleChanges::note();
    }
    // setPosition without counting the change: for a node that counts its changes itself.
    void storePosition(Point position)
    {
        position_ = position;
        positionInPixels_ = pixelsFromPoints(position);
        markTransformsDirty();
    }
    // The node-to-parent transform of the node standing at its parent's origin: all of it but the
    // move. With a relative anchor point, the position added to its translation gives
    // nodeToParentTransform's translation to the last bit.
    AffineTransform transformAtOrigin() const
    {
        lmTransformValues values = getTransformValues();
        values.pos = PointZero;
        return lmNodeToParentTransform(values, kLMTransformAll);
    }
    bool isTransformDirty() const { return isTransformDirty_; }
    bool isInverseDirty() const { return isInverseDirty_; }
    bool isTransformGLDirty() const { return isTransformGLDirty_; }
    // Inserts by z order into the children list (creating it) and stores the z on the child.
    void insertChild(LMNode* child, int64_t z);
    void childrenAlloc();
    void detachChild(LMNode* child, bool cleanup);

private:
    // The node-to-parent transform of the geometry as it is now, leaving the cache alone.
    AffineTransform uncachedNodeToParentTransform() const
    {
        lmTransformValues values = getTransformValues();
        // A position that places the node's origin: the anchor is added back after everything else.
        if (!isRelativeAnchorPoint_)
            values.pos = {values.pos.x + values.ap.x, values.pos.y + values.ap.y};
        return lmNodeToParentTransform(values, kLMTransformAll);
    }
    // Inline: every moving node converts its position each frame.
    static Point pixelsFromPoints(Point points)
    {
        if (lmContentScaleFactor == 1)
            return points;
        return {points.x * lmContentScaleFactor, points.y * lmContentScaleFactor};
    }
    Point pointsFromPixels(Point pixels) const;
    void updateAnchorPointInPixels();
    Point convertToNodeSpaceInPixels(Point worldPoint) const;
    Point convertToWorldSpaceInPixels(Point nodePoint) const;
    LMNode* childAt(uint64_t index) const;

    // What a moving node reads and writes every frame, kept together so that a frame touches
    // few cache lines per node. The first cache line (with the object's own header) ends after
    // batchNode_.
    bool visible_ = true;
    bool isRelativeAnchorPoint_ = true;
    // Caches filled on first ask, so the queries that fill them stay const.
    mutable bool isTransformDirty_ : 1 = true;
    mutable bool isInverseDirty_ : 1 = true;
    bool isTransformGLDirty_ : 1 = true;

protected:
    // A batch-drawn sprite's own state (see LMSprite), kept in the node's first cache line
    // beside the position and depth: moving such a sprite and rewriting its quad then reach no
    // other line of it. Other nodes leave it alone.
    struct BatchMarks {
        bool usesBatchNode : 1 = false;
        bool dirty : 1 = false;
        bool recursiveDirty : 1 = false;
        bool hasChildren : 1 = false;
        // The batch node keeps the quad's shape as it is now: a move adds the position to it.
        bool shapeKept : 1 = false;
    };
    BatchMarks batchMarks_;

private:
    Point positionInPixels_;
    Point position_;
    float vertexZ_ = 0;

protected:
    // The sprite's slot in its batch node's atlas, and that batch node.
    uint32_t batchAtlasIndex_ = kLMSpriteIndexNotInitialized;
    LMSpriteBatchNode* batchNode_ = nullptr;

private:
    float rotation_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    float skewX_ = 0, skewY_ = 0;
    Point anchorPointInPixels_;
    LMNode* parent_ = nullptr;
    mutable AffineTransform transform_;

    Point anchorPoint_;
    Size contentSize_;
    Size contentSizeInPixels_;
    mutable AffineTransform inverse_;
    GLfloat transformGL_[16] = {};
    LMRef<LMCamera> camera_;
    LMRef<LMNodeGrid> grid_;
    int64_t zOrder_ = 0;
    LMRef<LMArray> children_;
    int64_t tag_ = kLMNodeTagInvalid;
    void* userData_ = nullptr;
    bool isRunning_ = false;
};
