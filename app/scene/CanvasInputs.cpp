/*
 * Records each frame's composed node state in fixed slots. reset clears the used slots and sets
 * the flags, each add fills the next slot, and the defaulted equality compares the flags, the
 * count and all slots.
 */
#include "scene/CanvasInputs.h"

#include "Log.h"

void CanvasInputs::reset(uint64_t flags)
{
    // Unused slots stay default, so equality over the whole array stays exact.
    for (size_t i = 0; i < count_; ++i)
        nodes_[i] = NodeDrawing{};
    flags_ = flags;
    count_ = 0;
}

CanvasInputs::NodeDrawing& CanvasInputs::next()
{
    LMAssert(count_ < kMaxNodes, "CanvasInputs: more than %zu nodes", kMaxNodes);
    return nodes_[count_++];
}

void CanvasInputs::add(LMNode* node)
{
    NodeDrawing& drawing = next();
    // A null still takes a slot, so an absent node differs from a present one in the same place.
    if (!node)
        return;
    drawing.node = LMRef<LMNode>(node);
    drawing.transform = node->nodeToParentTransform();
    drawing.vertexZ = node->vertexZ();
    drawing.visible = node->visible();
}

void CanvasInputs::add(LMSprite* sprite)
{
    add(static_cast<LMNode*>(sprite));
    if (!sprite)
        return;
    NodeDrawing& drawing = nodes_[count_ - 1];
    drawing.texture = LMRef<LMTexture2D>(sprite->texture());
    drawing.quad = sprite->quad();
    drawing.blend = sprite->blendFunc();
}
