/*
 * Keeps a tree of nodes whose children sit in an array sorted by z order. Adding and removing
 * children call VisibleChanges::note and, while the parent runs, the onEnter,
 * onEnterTransitionDidFinish, onExit and cleanup call-backs. Geometry is kept in both points and
 * pixels through the content scale factor. The node-to-parent transform and its inverse are cached
 * behind dirty flags. visit pushes a GL matrix, applies the node's transform, vertex z and camera,
 * and draws negative-z children, then the node, then the rest.
 */
#include "nodes/LMNode.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"
#include "files/lmContentScale.h"
#include "gl/GLES.h"
#include "nodes/LMDirectorHooks.h"
#include "nodes/lmClassName.h"
#include "touch/Touch.h"

#include <cinttypes>
#include <vector>

namespace {

// This is the starting capacity of the child array, which is created on the first insert.
constexpr uint64_t kChildrenCapacity = 4;

} // namespace

LMRef<LMNode> LMNode::node()
{
    return lmInit(new LMNode, [](LMNode& node) { return node.init(); });
}

bool LMNode::init()
{
    return true;
}

LMNode::~LMNode()
{
    if (!children_)
        return;
    // Children that outlive this node no longer point to it.
    for (LMObject* child : *children_)
        static_cast<LMNode*>(child)->parent_ = nullptr;
}

// --- Tree ---------------------------------------------------------------------------------------

void LMNode::addChild(LMNode* child, int64_t z, int64_t tag)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    // A node has at most one parent, so remove it before adding it elsewhere.
    LMAssert(child->parent_ == nullptr, "child already added. It can't be added again");
    insertChild(child, z);
    child->tag_ = tag;
    child->setParent(this);
    // Only a running parent passes the entry call-backs on. Otherwise the child gets them when the
    // parent itself enters.
    if (!isRunning_)
        return;
    child->onEnter();
    child->onEnterTransitionDidFinish();
}

void LMNode::addChild(LMNode* child, int64_t z)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    addChild(child, z, child->tag_);
}

void LMNode::addChild(LMNode* child)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    // The child keeps its own z order and tag.
    addChild(child, child->zOrder_, child->tag_);
}

LMNode* LMNode::getChildByTag(int64_t tag) const
{
    LMAssert(tag != kLMNodeTagInvalid, "Invalid tag");
    if (!children_)
        return nullptr;
    for (LMObject* object : *children_) {
        auto* child = static_cast<LMNode*>(object);
        // When tags repeat, the first match in z order wins.
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

void LMNode::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void LMNode::removeChild(LMNode* child, bool cleanup)
{
    // A null node, or one that is not a child of this node, is ignored.
    if (!child || !children_ || !children_->containsObject(child))
        return;
    detachChild(child, cleanup);
}

void LMNode::removeChildByTag(int64_t tag, bool cleanup)
{
    LMAssert(tag != kLMNodeTagInvalid, "Invalid tag");
    if (LMNode* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void LMNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!children_)
        return;
    VisibleChanges::note();
    // Call-backs of the leaving children may add or remove children: walk a snapshot that keeps
    // every child alive, and skip those that a call-back has already taken away.
    std::vector<LMRef<LMNode>> leaving;
    leaving.reserve(children_->count());
    for (LMObject* child : *children_)
        leaving.emplace_back(static_cast<LMNode*>(child));
    for (const LMRef<LMNode>& child : leaving) {
        // This skips children that a call-back has already moved elsewhere.
        if (child->parent_ != this)
            continue;
        if (isRunning_)
            child->onExit();
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
        children_->removeObject(child.get());
    }
}

void LMNode::detachChild(LMNode* child, bool cleanup)
{
    VisibleChanges::note();
    // The child is held so it stays alive through its call-backs and its removal from the list.
    LMRef<LMNode> keep(child);
    if (isRunning_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    children_->removeObject(child);
}

void LMNode::reorderChild(LMNode* child, int64_t z)
{
    LMAssert(child != nullptr, "Child must be non-nil");
    LMAssert(child->parent_ == this && children_ && children_->containsObject(child),
             "reorderChild: the node is not a child of this node");
    LMRef<LMNode> keep(child);
    // The child is reinserted by the same rule as a new child, so it goes after siblings of equal
    // z.
    children_->removeObject(child);
    insertChild(child, z);
}

void LMNode::childrenAlloc()
{
    children_ = LMArray::arrayWithCapacity(kChildrenCapacity);
}

void LMNode::insertChild(LMNode* child, int64_t z)
{
    VisibleChanges::note();
    if (!children_)
        childrenAlloc();
    lmArray* list = children_->data;
    // Appending is the quick case. Otherwise the walk stops at the first child of higher z, so
    // children of equal z keep their insertion order. With z orders -1, 0, 0, 2, a new child at 0
    // goes in at index 3. The walk always stops, because in this branch the last child's z is
    // higher.
    if (list->count == 0 || static_cast<LMNode*>(list->objects[list->count - 1])->zOrder_ <= z) {
        lmArrayAppendObjectWithResize(list, child);
    } else {
        uint64_t index = 0;
        while (static_cast<LMNode*>(list->objects[index])->zOrder_ <= z)
            ++index;
        lmArrayEnsureExtraCapacity(list, 1);
        lmArrayInsertObjectAtIndex(list, child, index);
    }
    child->_setZOrder(z);
}

LMNode* LMNode::childAt(uint64_t index) const
{
    // There is no bounds check, so callers must keep the index below the child count.
    return static_cast<LMNode*>(children_->data->objects[index]);
}

LMCamera* LMNode::camera()
{
    // The camera is created on the first request.
    if (!camera_)
        camera_ = LMCamera::camera();
    return camera_.get();
}

// --- Geometry -----------------------------------------------------------------------------------

Point LMNode::pointsFromPixels(Point pixels) const
{
    // At scale factor 2, (10, 20) pixels is (5, 10) points.
    if (lmContentScaleFactor == 1)
        return pixels;
    double inverse = 1 / lmContentScaleFactor;
    return {pixels.x * inverse, pixels.y * inverse};
}

void LMNode::setVisible(bool visible)
{
    visible_ = visible;
    VisibleChanges::note();
}

void LMNode::setGrid(LMNodeGrid* grid)
{
    grid_ = LMRef<LMNodeGrid>(grid);
    VisibleChanges::note();
}

void LMNode::setPositionInPixels(Point position)
{
    positionInPixels_ = position;
    position_ = pointsFromPixels(position);
    setDirty();
}

void LMNode::updateAnchorPointInPixels()
{
    // A content of 200 by 100 pixels with anchor (0.5, 0.5) puts the anchor at (100, 50) pixels.
    anchorPointInPixels_ = {contentSizeInPixels_.width * anchorPoint_.x, contentSizeInPixels_.height * anchorPoint_.y};
}

void LMNode::setAnchorPoint(Point anchor)
{
    // An equal value returns early and does not mark the node dirty.
    if (anchor == anchorPoint_)
        return;
    anchorPoint_ = anchor;
    updateAnchorPointInPixels();
    setDirty();
}

void LMNode::setContentSize(Size size)
{
    if (size == contentSize_)
        return;
    contentSize_ = size;
    // Both sizes and the pixel anchor are kept in step: 100 by 50 points at factor 2 is 200 by 100
    // pixels.
    Point pixels = pixelsFromPoints({size.width, size.height});
    contentSizeInPixels_ = {pixels.x, pixels.y};
    updateAnchorPointInPixels();
    setDirty();
}

void LMNode::setContentSizeInPixels(Size size)
{
    if (size == contentSizeInPixels_)
        return;
    contentSizeInPixels_ = size;
    if (lmContentScaleFactor == 1)
        contentSize_ = size;
    else
        contentSize_ = {size.width / lmContentScaleFactor, size.height / lmContentScaleFactor};
    updateAnchorPointInPixels();
    setDirty();
}

void LMNode::setRotation(float degrees)
{
    rotation_ = degrees;
    setDirty();
}

void LMNode::setScaleX(float scale)
{
    scaleX_ = scale;
    setDirty();
}

void LMNode::setScaleY(float scale)
{
    scaleY_ = scale;
    setDirty();
}

float LMNode::scale() const
{
    // The result means something only while both scales match.
    LMAssert(scaleX_ == scaleY_, "LMNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return scaleX_;
}

void LMNode::setScale(float scale)
{
    scaleX_ = scaleY_ = scale;
    setDirty();
}

void LMNode::setSkewX(float degrees)
{
    skewX_ = degrees;
    setDirty();
}

void LMNode::setSkewY(float degrees)
{
    skewY_ = degrees;
    setDirty();
}

void LMNode::setIsRelativeAnchorPoint(bool relative)
{
    isRelativeAnchorPoint_ = relative;
    setDirty();
}

void LMNode::setVertexZ(float z)
{
    // The vertex z is kept in pixels.
    vertexZ_ = static_cast<float>(z * lmContentScaleFactor);
    noteVisibleChange();
}

Rect LMNode::boundingBoxInPixels() const
{
    Rect content{PointZero, contentSizeInPixels_};
    // This is the content rectangle mapped into the parent's pixel space by the cached
    // node-to-parent transform.
    return RectApplyAffineTransform(content, nodeToParentTransform());
}

Rect LMNode::boundingBox() const
{
    Rect box = boundingBoxInPixels();
    if (lmContentScaleFactor == 1)
        return box;
    double f = lmContentScaleFactor;
    return RectMake(box.origin.x / f, box.origin.y / f, box.size.width / f, box.size.height / f);
}

// --- Transforms ---------------------------------------------------------------------------------

AffineTransform LMNode::nodeToParentTransform() const
{
    if (!isTransformDirty_)
        return transform_;
    // The transform is recomputed only while the dirty flag is set, and later calls return the
    // cached value.
    transform_ = uncachedNodeToParentTransform();
    isTransformDirty_ = false;
    return transform_;
}

AffineTransform LMNode::parentToNodeTransform() const
{
    // The inverse has its own flag, so it is recomputed separately from the forward transform.
    if (isInverseDirty_) {
        inverse_ = AffineTransformInvert(nodeToParentTransform());
        isInverseDirty_ = false;
    }
    return inverse_;
}

AffineTransform LMNode::nodeToWorldTransform() const
{
    AffineTransform t = nodeToParentTransform();
    // The transforms are combined from this node up to the root, with each ancestor's transform
    // applied after its child's.
    for (const LMNode* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
        t = AffineTransformConcat(t, ancestor->nodeToParentTransform());
    return t;
}

AffineTransform LMNode::worldToNodeTransform() const
{
    return AffineTransformInvert(nodeToWorldTransform());
}

Point LMNode::convertToNodeSpaceInPixels(Point worldPoint) const
{
    return PointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

Point LMNode::convertToWorldSpaceInPixels(Point nodePoint) const
{
    return PointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

Point LMNode::convertToNodeSpace(Point worldPoint) const
{
    // Points go through pixels, because the transforms work in pixels.
    return pointsFromPixels(convertToNodeSpaceInPixels(pixelsFromPoints(worldPoint)));
}

Point LMNode::convertToWorldSpace(Point nodePoint) const
{
    return pointsFromPixels(convertToWorldSpaceInPixels(pixelsFromPoints(nodePoint)));
}

Point LMNode::convertToNodeSpaceAR(Point worldPoint) const
{
    Point nodePoint = convertToNodeSpace(worldPoint);
    // The AR variants measure from the anchor point instead of the bottom-left corner.
    Point anchor = pointsFromPixels(anchorPointInPixels_);
    return {nodePoint.x - anchor.x, nodePoint.y - anchor.y};
}

Point LMNode::convertToWorldSpaceAR(Point nodePoint) const
{
    Point anchor = pointsFromPixels(anchorPointInPixels_);
    return convertToWorldSpace({nodePoint.x + anchor.x, nodePoint.y + anchor.y});
}

Point LMNode::convertToWindowSpace(Point nodePoint) const
{
    // This gives (0, 0) until the director installs its conversion.
    return lmDirectorConvertToUI(convertToWorldSpace(nodePoint));
}

Point LMNode::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(lmDirectorConvertToGL(touch->locationInView()));
}

Point LMNode::convertTouchToNodeSpaceAR(const Touch* touch) const
{
    return convertToNodeSpaceAR(lmDirectorConvertToGL(touch->locationInView()));
}

// --- Life cycle ---------------------------------------------------------------------------------

void LMNode::onEnter()
{
    // Indexes and counts are re-read at every step, and each child is held during its call,
    // because call-backs may change the list.
    for (uint64_t i = 0; children_ && i < children_->count(); ++i)
        LMRef<LMNode>(childAt(i))->onEnter();
    // This runs after the children have entered, and the node is marked running last. onExit below
    // pauses first and then exits the children.
    resumeSchedulerAndActions();
    isRunning_ = true;
}

void LMNode::onEnterTransitionDidFinish()
{
    for (uint64_t i = 0; children_ && i < children_->count(); ++i)
        LMRef<LMNode>(childAt(i))->onEnterTransitionDidFinish();
}

void LMNode::onExit()
{
    pauseSchedulerAndActions();
    isRunning_ = false;
    for (uint64_t i = 0; children_ && i < children_->count(); ++i)
        LMRef<LMNode>(childAt(i))->onExit();
}

void LMNode::cleanup()
{
    // Actions and schedules stop here and in every descendant.
    stopAllActions();
    unscheduleAllSelectors();
    for (uint64_t i = 0; children_ && i < children_->count(); ++i)
        LMRef<LMNode>(childAt(i))->cleanup();
}

// --- Drawing ------------------------------------------------------------------------------------

void LMNode::draw()
{
}

void LMNode::visit()
{
    // A hidden node hides its whole subtree.
    if (!visible_)
        return;
    glPushMatrix();
    bool gridActive = grid_ && grid_->active();
    if (gridActive) {
        grid_->beforeDraw();
        // With an active grid, the ancestors' transforms are applied again after the grid's
        // beforeDraw and before this node's own transform.
        transformAncestors();
    }
    transform();
    // Each child is held during its visit: it may remove itself while it draws.
    uint64_t i = 0;
    // Children below z 0 draw before the node itself and the rest after it, in array order.
    for (; children_ && i < children_->count() && childAt(i)->zOrder_ < 0; ++i)
        LMRef<LMNode>(childAt(i))->visit();
    draw();
    for (; children_ && i < children_->count(); ++i)
        LMRef<LMNode>(childAt(i))->visit();
    if (gridActive)
        grid_->afterDraw(this);
    // Restoring the matrix keeps this node's transform from affecting its siblings.
    glPopMatrix();
}

void LMNode::transform()
{
    if (isTransformGLDirty_) {
        // The GL matrix is rebuilt from the cached affine transform only when flagged.
        lmAffineToGL(nodeToParentTransform(), transformGL_);
        isTransformGLDirty_ = false;
    }
    glMultMatrixf(transformGL_);
    if (vertexZ_ != 0)
        glTranslatef(0, 0, vertexZ_);
    // With no camera, or with an active grid, the transform ends here.
    if (!camera_ || (grid_ && grid_->active()))
        return;
    // The camera turns around the anchor point: the matrix moves to the anchor, applies the camera
    // and moves back.
    bool hasAnchor = anchorPointInPixels_ != PointZero;
    if (hasAnchor)
        glTranslatef(static_cast<GLfloat>(anchorPointInPixels_.x), static_cast<GLfloat>(anchorPointInPixels_.y), 0);
    camera_->locate();
    if (hasAnchor)
        glTranslatef(static_cast<GLfloat>(-anchorPointInPixels_.x), static_cast<GLfloat>(-anchorPointInPixels_.y), 0);
}

void LMNode::transformAncestors()
{
    if (!parent_)
        return;
    // The recursion applies the root's transform first and the parent's last.
    parent_->transformAncestors();
    parent_->transform();
}

std::string LMNode::description() const
{
    // The description holds the node's address and tag, for logging.
    return lmFormat("<%s = %08" PRIXPTR " | Tag = %" PRId64 ">", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), tag_);
}
