#pragma once
// What a node's visit asks of the grid effect attached to it. The grids themselves (texture
// capture, meshes, projections) are built on top of this interface.

#include "LMObject.h"

class LMNode;

class LMNodeGrid : public LMObject {
public:
    // While active, the node draws itself and its children through the grid.
    virtual bool active() const = 0;
    // Redirects drawing into the grid's capture before the node is drawn.
    virtual void beforeDraw() = 0;
    // Draws the captured picture of `target` back to the screen through the grid's mesh.
    virtual void afterDraw(LMNode* target) = 0;

protected:
    LMNodeGrid() = default;
};
