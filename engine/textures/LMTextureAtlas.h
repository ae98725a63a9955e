#pragma once
// Quads that all draw from one texture, mirrored into two GL buffer objects (vertices and
// triangle indices) so that any run of them draws with one indexed call. The used quads are
// always 0 ... totalQuads - 1. The drawing store of batch nodes, particle systems, tile layers
// and labels.

#include "LMObject.h"
#include "Log.h"
#include "foundation/VisibleChanges.h"
#include "gl/GLES.h"
#include "support/lmTypes.h"
#include "textures/LMTexture2D.h"

#include <algorithm>
#include <cstdint>
#include <string>

class LMTextureAtlas : public LMObject {
public:
    // 16-bit indices address this many quads (4 vertices each): a larger atlas is drawn in
    // ranges of at most this many, each with its own vertex offset.
    static constexpr uint64_t kQuadsPerDraw = 16384;
    // Larger atlases are refused, so that sizes taken from files cannot ask for more.
    static constexpr uint64_t kMaxCapacity = uint64_t{1} << 24;

    // Texture from the texture cache; null when the file gives none, when the capacity is above
    // kMaxCapacity or when memory runs out.
    static LMRef<LMTextureAtlas> textureAtlasWithFile(const std::string& file, uint64_t capacity);
    static LMRef<LMTextureAtlas> textureAtlasWithTexture(LMTexture2D* texture, uint64_t capacity);
    virtual bool initWithFile(const std::string& file, uint64_t capacity);
    virtual bool initWithTexture(LMTexture2D* texture, uint64_t capacity);

    uint64_t totalQuads() const { return totalQuads_; }
    uint64_t capacity() const { return capacity_; }
    LMTexture2D* texture() const { return texture_.get(); }
    void setTexture(LMTexture2D* texture) { texture_ = LMRef<LMTexture2D>(texture); }
    // The quad array itself, capacity quads. Writing through it does not mark anything for
    // upload; updateQuad and quadToUpdate do.
    lmV3F_C4B_T2F_Quad* quads() const { return quads_; }
    // Plain assignment: the array must be malloc'd and hold capacity quads; the atlas frees it
    // when it goes, and the array it held before becomes the caller's.
    void setQuads(lmV3F_C4B_T2F_Quad* quads) { quads_ = quads; }
    // Six per quad: (tl, bl, tr) and (br, tr, bl), counted from the first quad of its range of
    // kQuadsPerDraw.
    const GLushort* indices() const { return indices_; }

    // --- Editing ---------------------------------------------------------------------------------
    // Copies the quad into slot index (below the capacity); totalQuads grows to cover it.
    void updateQuad(const lmV3F_C4B_T2F_Quad* quad, uint64_t index) { quadToUpdate(index) = *quad; }
    // Slot index (below the capacity) to write in place, marked for upload as updateQuad marks it.
    // Inline: every moving batch-drawn sprite writes its vertices through it each frame.
    lmV3F_C4B_T2F_Quad& quadToUpdate(uint64_t index)
    {
        LMAssert(index < capacity_, "updateQuadWithTexture: Invalid index");
        totalQuads_ = std::max(totalQuads_, index + 1);
        markDirty(index, index + 1);
        return quads_[index];
    }
    // Moves quads index ... totalQuads - 1 one slot up and puts the quad at index.
    void insertQuad(const lmV3F_C4B_T2F_Quad* quad, uint64_t index);
    // Moves the quad at oldIndex to newIndex, shifting the ones between; both below totalQuads.
    void insertQuadFromIndex(uint64_t oldIndex, uint64_t newIndex);
    void removeQuadAtIndex(uint64_t index);
    void removeAllQuads() { totalQuads_ = 0; }
    // Keeps the first min(totalQuads, capacity) quads. False, with the atlas unchanged, when
    // the capacity is above kMaxCapacity or memory runs out.
    bool resizeCapacity(uint64_t capacity);

    // Counts a change of what the atlas draws as visible (VisibleChanges.h), once between two
    // draws: the next draw shows every change made up to it. Counting each quad would cost a
    // locked add for every moving sprite every frame.
    void noteVisibleChange()
    {
        if (changesNoted_)
            return;
        changesNoted_ = true;
        VisibleChanges::note();
    }

    // --- Drawing ---------------------------------------------------------------------------------
    // Needs the vertex, colour and texture-coordinate arrays enabled, as the director leaves them.
    void drawQuads();
    void drawNumberOfQuads(uint64_t count);
    // Quads past the capacity are not drawn.
    void drawNumberOfQuads(uint64_t count, uint64_t start);

    // Fills the index pattern for the whole capacity and reloads both buffers at that size.
    void initIndices();

    std::string description() const override;

protected:
    LMTextureAtlas() = default;
    ~LMTextureAtlas() override;

private:
    void markDirty(uint64_t from, uint64_t to)
    {
        if (from >= to)
            return;
        dirtyFrom_ = dirty_ ? std::min(dirtyFrom_, from) : from;
        dirtyTo_ = dirty_ ? std::max(dirtyTo_, to) : to;
        dirty_ = true;
        noteVisibleChange();
    }
    void uploadDirtyQuads(uint64_t from, uint64_t to);
    void pointArraysAt(uint64_t firstQuad) const;

    uint64_t totalQuads_ = 0;
    uint64_t capacity_ = 0;
    lmV3F_C4B_T2F_Quad* quads_ = nullptr;
    GLushort* indices_ = nullptr;
    LMRef<LMTexture2D> texture_;
    GLuint buffersVBO_[2] = {0, 0};
    bool dirty_ = false;
    // The slots changed since the last upload; a draw that does not cover them all leaves the
    // rest for the next draw.
    uint64_t dirtyFrom_ = 0;
    uint64_t dirtyTo_ = 0;
    // The changes since the last draw have been counted as visible.
    bool changesNoted_ = false;
};
