#pragma once
// What the sketch scene's canvas is composed from: the nodes drawn into it (each one's
// transform and visibility and, for a sprite, its texture, quad and blend) and the flags that
// pick among them. A frame whose inputs equal the last composed ones would compose the same
// pixels, so the scene skips it. The nodes and textures are held: a freed one's address could
// come back as a new one that compares equal. Recording allocates nothing.

#include "nodes/LMNode.h"
#include "sprites/LMSprite.h"
#include "support/lmTypes.h"
#include "textures/LMTexture2D.h"

#include <array>
#include <cstdint>

class CanvasInputs {
public:
    static constexpr size_t kMaxNodes = 8;

    // Starts a new record with the flags of the composition, letting go of the last nodes.
    void reset(uint64_t flags);
    // Adds a node (null: an absent one).
    void add(LMNode* node);
    // Adds a sprite (null: an absent one) with its texture, quad and blend.
    void add(LMSprite* sprite);

    friend bool operator==(const CanvasInputs&, const CanvasInputs&) = default;

private:
    struct NodeDrawing {
        LMRef<LMNode> node;
        LMRef<LMTexture2D> texture;
        AffineTransform transform;
        lmV3F_C4B_T2F_Quad quad{};
        lmBlendFunc blend;
        float vertexZ = 0;
        bool visible = false;

        friend bool operator==(const NodeDrawing&, const NodeDrawing&) = default;
    };

    NodeDrawing& next();

    uint64_t flags_ = 0;
    size_t count_ = 0;
    std::array<NodeDrawing, kMaxNodes> nodes_;
};
