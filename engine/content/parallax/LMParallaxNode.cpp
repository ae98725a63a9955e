/*
 * Moves parallax children at fractions of their node's movement. parallaxArray_ holds one
 * CGPointObject per child and is kept in step with the node's children on add and remove. visit
 * recomputes every child's position from the node's summed on-screen position whenever that
 * position changes, and then visits as a normal node.
 */
#include "content/parallax/LMParallaxNode.h"

#include "Log.h"
#include "content/parallax/CGPointObject.h"

LMRef<LMParallaxNode> LMParallaxNode::node()
{
    return lmInit(new LMParallaxNode, [](LMParallaxNode& node) { return node.init(); });
}

bool LMParallaxNode::init()
{
    if (!LMNode::init())
        return false;
    // Starts with room for 5 records; adding more grows the array.
    parallaxArray_ = lmArrayNew(5);
    lastPosition = PointMake(-100, -100);
    return true;
}

LMParallaxNode::~LMParallaxNode()
{
    if (parallaxArray_)
        lmArrayFree(parallaxArray_);
}

void LMParallaxNode::addChild(LMNode* child, int64_t z, Point ratio, Point offset)
{
    LMAssert(child != nullptr, "Argument must be non-nil");
    // The record keeps a plain pointer to the child, which the array's record does not retain.
    LMRef<CGPointObject> record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    lmArrayAppendObjectWithResize(parallaxArray_, record.get());

    const Point position = this->position();
    // First placement uses only the node's own position. The next visit replaces it using the
    // absolute position.
    child->setPosition(PointMake(offset.x + ratio.x * position.x, offset.y + ratio.y * position.y));
    // Adds the child under its existing tag.
    LMNode::addChild(child, z, child->tag());
}

void LMParallaxNode::addChild(LMNode*, int64_t, int64_t)
{
    LMAssert(false, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void LMParallaxNode::removeChild(LMNode* child, bool cleanup)
{
    for (uint64_t i = 0; i < parallaxArray_->count; ++i) {
        if (static_cast<CGPointObject*>(parallaxArray_->objects[i])->child() == child) {
            // Removes only the first record for this child, then lets the node remove the child
            // itself.
            lmArrayRemoveObjectAtIndex(parallaxArray_, i);
            break;
        }
    }
    LMNode::removeChild(child, cleanup);
}

void LMParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Records go first, so no record is left pointing at a removed child.
    lmArrayRemoveAllObjects(parallaxArray_);
    LMNode::removeAllChildrenWithCleanup(cleanup);
}

Point LMParallaxNode::absolutePosition_() const
{
    Point position = this->position();
    // Adds up positions only: ancestors' scale and rotation play no part.
    for (const LMNode* ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        position.x += ancestor->position().x;
        position.y += ancestor->position().y;
    }
    return position;
}

void LMParallaxNode::visit()
{
    const Point position = absolutePosition_();
    if (position.x != lastPosition.x || position.y != lastPosition.y) {
        const float x = static_cast<float>(position.x);
        const float y = static_cast<float>(position.y);
        for (uint64_t i = 0; i < parallaxArray_->count; ++i) {
            const auto* record = static_cast<const CGPointObject*>(parallaxArray_->objects[i]);
            // The child sits at offset + (ratio − 1) × x inside the node. With x 100, ratio 0.5
            // and offset 0, the child is at −50, so it shows at 50 on screen, half the node's
            // movement.
            const float childX = -x + x * static_cast<float>(record->ratio().x) + static_cast<float>(record->offset().x);
            const float childY = -y + y * static_cast<float>(record->ratio().y) + static_cast<float>(record->offset().y);
            record->child()->setPosition(PointMake(childX, childY));
        }
        // Remembering the position skips the recomputation on frames where nothing moved.
        lastPosition = position;
    }
    LMNode::visit();
}
