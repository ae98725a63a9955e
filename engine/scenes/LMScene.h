#pragma once
// The root node the director runs: full-window, anchored at its centre.

#include "nodes/LMNode.h"

class LMScene : public LMNode {
public:
    static LMRef<LMScene> node();
    // Anchor (0.5, 0.5), content size = the director's window size, no relative anchor point.
    bool init() override;

    // Scene transitions answer true: the director then spares the scenes on either side the
    // exit and enter calls that the transition makes itself.
    virtual bool isTransition() const { return false; }

    // Asks the scene's children (a scene holds its layers).
    bool needsFrame() const override;

protected:
    LMScene() = default;
};
