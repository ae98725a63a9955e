#pragma once
// Keeps the node it runs on (typically a layer) positioned so that another node, its child,
// stays at the centre of the window, optionally without showing anything outside a world
// rectangle. The window size is read from the director when the action is made.

#include "actions/LMAction.h"

#include "nodes/LMNode.h"

#include "Geometry.h"

class LMFollow : public LMAction {
public:
    static LMRef<LMFollow> actionWithTarget(LMNode* followedNode);
    // World rectangle in points.
    static LMRef<LMFollow> actionWithTarget(LMNode* followedNode, Rect worldBoundary);
    virtual bool initWithTarget(LMNode* followedNode);
    virtual bool initWithTarget(LMNode* followedNode, Rect worldBoundary);

    // Switches the clamping to the world bounds on or off.
    bool boundarySet() const { return boundarySet_; }
    void setBoundarySet(bool on) { boundarySet_ = on; }

    // Follows the same node within the same bounds, and keeps the tag.
    LMRef<LMAction> copy() const override;

    // dt is not used.
    void step(lmTime dt) override;
    // As soon as the followed node is not running (not entered yet, or removed).
    bool isDone() const override;

protected:
    LMFollow() = default;

private:
    LMRef<LMNode> followedNode_;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    Point halfScreenSize_;
    Point fullScreenSize_;
    float leftBoundary_ = 0;
    float rightBoundary_ = 0;
    float topBoundary_ = 0;
    float bottomBoundary_ = 0;
};
