#pragma once
// A node whose children move by a fraction of the node's own on-screen movement, so layers
// added with different ratios scroll at different speeds.

#include "nodes/LMNode.h"
#include "support/LMArray.h"

class LMParallaxNode : public LMNode {
public:
    static LMRef<LMParallaxNode> node();
    bool init() override;

    // Adds the child placed at offset + ratio x the node's position; it then follows the node's
    // on-screen movement by the ratio.
    void addChild(LMNode* child, int64_t z, Point ratio, Point offset);
    // Children need a ratio and offset: the plain form is refused with an assertion.
    void addChild(LMNode* child, int64_t z, int64_t tag) override;
    using LMNode::addChild;
    void removeChild(LMNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus those of all its ancestors.
    Point absolutePosition_() const;

    // Lays the children out again when the node has moved on screen, then visits as usual.
    void visit() override;

    // One retained CGPointObject per child, in the order they were added. The setter does not
    // free the array it replaces: the caller takes that one over, and the node the new one.
    lmArray* parallaxArray() const { return parallaxArray_; }
    void setParallaxArray(lmArray* array) { parallaxArray_ = array; }

protected:
    LMParallaxNode() = default;
    ~LMParallaxNode() override;

private:
    lmArray* parallaxArray_ = nullptr;
    // Off any real position, so the first visit always lays the children out.
    Point lastPosition = PointMake(-100, -100);
};
