/*
 * Keeps the atlas's quads in a client-side array and copies them into a GL vertex buffer only when
 * needed. Every edit widens one dirty slot range through markDirty, and a draw uploads just the
 * part of that range it covers. glBufferData runs only in initIndices, which sizes both buffers to
 * the capacity and writes the fixed index pattern; init and resizeCapacity call it. Drawing binds
 * the texture and both buffers, then splits the run into kQuadsPerDraw ranges so every 16-bit
 * index stays in reach, and leaves both buffer bindings at 0. The editing calls keep quads 0 ...
 * totalQuads - 1 packed by shifting memory with memmove.
 */
#include "textures/LMTextureAtlas.h"

#include "nodes/lmClassName.h"
#include "support/lmQuadIndices.h"
#include "textures/LMTextureCache.h"

#include "Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kQuadBytes = sizeof(lmV3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = kLMIndicesPerQuad * sizeof(GLushort);
constexpr size_t kVertexStride = sizeof(lmV3F_C4B_T2F);

// Zeroed arrays for `capacity` quads; both null for a capacity of 0. False when memory runs out
// (nothing is left allocated).
bool allocateArrays(uint64_t capacity, lmV3F_C4B_T2F_Quad** quads, GLushort** indices)
{
    *quads = nullptr;
    *indices = nullptr;
    // A zero capacity leaves both pointers null; the callers then skip their copies, and
    // glBufferData is given a size of 0.
    if (capacity == 0)
        return true;
    *quads = static_cast<lmV3F_C4B_T2F_Quad*>(std::calloc(capacity, kQuadBytes));
    *indices = static_cast<GLushort*>(std::calloc(capacity * kLMIndicesPerQuad, sizeof(GLushort)));
    if (*quads && *indices)
        return true;
    // Either allocation may have succeeded alone; freeing both, since free ignores null, leaves
    // nothing behind.
    std::free(*quads);
    std::free(*indices);
    *quads = nullptr;
    *indices = nullptr;
    return false;
}

GLsizeiptr bufferBytes(uint64_t quads, size_t bytesPerQuad)
{
    // Capacities are held to kMaxCapacity before any size is computed, so the product stays small:
    // 2^24 quads x 12 index bytes is 201326592.
    return static_cast<GLsizeiptr>(quads * bytesPerQuad);
}

} // namespace

LMRef<LMTextureAtlas> LMTextureAtlas::textureAtlasWithFile(const std::string& file, uint64_t capacity)
{
    return lmInit(new LMTextureAtlas, [&](LMTextureAtlas& atlas) { return atlas.initWithFile(file, capacity); });
}

LMRef<LMTextureAtlas> LMTextureAtlas::textureAtlasWithTexture(LMTexture2D* texture, uint64_t capacity)
{
    return lmInit(new LMTextureAtlas,
                  [&](LMTextureAtlas& atlas) { return atlas.initWithTexture(texture, capacity); });
}

bool LMTextureAtlas::initWithFile(const std::string& file, uint64_t capacity)
{
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(file);
    // When the cache gives no texture, the init fails before any array or buffer exists.
    return texture && initWithTexture(texture.get(), capacity);
}

bool LMTextureAtlas::initWithTexture(LMTexture2D* texture, uint64_t capacity)
{
    totalQuads_ = 0;
    capacity_ = capacity;
    setTexture(texture);
    LMAssert(!quads_ && !indices_, "LMTextureAtlas re-initialization is not allowed");
    if (capacity > kMaxCapacity) {
        LUMARALOG("TextureAtlas: capacity %llu is above %llu", static_cast<unsigned long long>(capacity),
                  static_cast<unsigned long long>(kMaxCapacity));
        return false;
    }
    if (!allocateArrays(capacity, &quads_, &indices_)) {
        LUMARALOG("TextureAtlas: not enough memory");
        return false;
    }
    // Buffers are generated only once the arrays exist, so a failed init leaves both names 0 and
    // the destructor deletes nothing.
    glGenBuffers(2, buffersVBO_);
    // Whatever is written through quads() before the first draw reaches the buffer with it.
    markDirty(0, capacity_);
    initIndices();
    return true;
}

LMTextureAtlas::~LMTextureAtlas()
{
    std::free(quads_);
    std::free(indices_);
    if (buffersVBO_[0] || buffersVBO_[1])
        glDeleteBuffers(2, buffersVBO_);
}

std::string LMTextureAtlas::description() const
{
    return lmFormat("<%s = %08X | totalQuads =  %i>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(totalQuads_));
}

void LMTextureAtlas::initIndices()
{
    // Runs again after every resize, because the index pattern and both buffer sizes follow the
    // capacity.
    lmFillQuadIndices(indices_, capacity_);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, bufferBytes(capacity_, kQuadBytes), quads_, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bufferBytes(capacity_, kIndexBytesPerQuad), indices_, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// --- Editing -------------------------------------------------------------------------------------

void LMTextureAtlas::insertQuad(const lmV3F_C4B_T2F_Quad* quad, uint64_t index)
{
    LMAssert(index < capacity_, "insertQuadWithTexture: Invalid index");
    LMAssert(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
    // Example: with 3 quads, inserting at 1 makes the count 4 and moves slots 1 and 2, that is (4
    // - 1 - 1) quads, to slots 2 and 3.
    totalQuads_ += 1;
    // A quad inserted beyond the used ones leaves nothing to move.
    if (index + 1 < totalQuads_)
        std::memmove(quads_ + index + 1, quads_ + index, (totalQuads_ - 1 - index) * kQuadBytes);
    quads_[index] = *quad;
    // The dirty range runs from index to the end of the used quads, or just past index when index
    // lies beyond them.
    markDirty(index, std::max(totalQuads_, index + 1));
}

void LMTextureAtlas::insertQuadFromIndex(uint64_t oldIndex, uint64_t newIndex)
{
    LMAssert(newIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    LMAssert(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex)
        return;
    const lmV3F_C4B_T2F_Quad kept = quads_[oldIndex];
    // Example: moving from 1 to 4 shifts quads 2, 3 and 4 down one slot, puts the kept quad at 4
    // and marks [1, 5).
    if (newIndex < oldIndex)
        std::memmove(quads_ + newIndex + 1, quads_ + newIndex, (oldIndex - newIndex) * kQuadBytes);
    else
        std::memmove(quads_ + oldIndex, quads_ + oldIndex + 1, (newIndex - oldIndex) * kQuadBytes);
    quads_[newIndex] = kept;
    markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + 1);
}

void LMTextureAtlas::removeQuadAtIndex(uint64_t index)
{
    LMAssert(index < totalQuads_, "removeQuadAtIndex: Invalid index");
    std::memmove(quads_ + index, quads_ + index + 1, (totalQuads_ - 1 - index) * kQuadBytes);
    // Marked before the count drops, so the old last slot, which memmove leaves as a stale copy,
    // is uploaded too.
    markDirty(index, totalQuads_);
    totalQuads_ -= 1;
}

bool LMTextureAtlas::resizeCapacity(uint64_t capacity)
{
    if (capacity == capacity_)
        return true;
    if (capacity > kMaxCapacity) {
        LUMARALOG("TextureAtlas: capacity %llu is above %llu", static_cast<unsigned long long>(capacity),
                  static_cast<unsigned long long>(kMaxCapacity));
        return false;
    }
    lmV3F_C4B_T2F_Quad* quads = nullptr;
    GLushort* indices = nullptr;
    // The new arrays are made before anything changes, so a failure returns with the old arrays,
    // count and capacity intact.
    if (!allocateArrays(capacity, &quads, &indices)) {
        LUMARALOG("TextureAtlas: not enough memory to resize the atlas");
        return false;
    }
    totalQuads_ = std::min(totalQuads_, capacity);
    // Both arrays are null when either capacity is 0; otherwise only the smaller capacity's worth
    // of quads is kept, so shrinking drops the tail.
    if (quads_ && quads)
        std::memcpy(quads, quads_, std::min(capacity, capacity_) * kQuadBytes);
    std::free(quads_);
    std::free(indices_);
    quads_ = quads;
    indices_ = indices;
    capacity_ = capacity;
    initIndices();
    // Clearing dirty_ first makes markDirty start a new range instead of merging with the old one,
    // whose end may lie past a shrunk capacity.
    dirty_ = false;
    markDirty(0, capacity_);
    return true;
}

// --- Drawing -------------------------------------------------------------------------------------

void LMTextureAtlas::drawQuads()
{
    drawNumberOfQuads(totalQuads_, 0);
}

void LMTextureAtlas::drawNumberOfQuads(uint64_t count)
{
    drawNumberOfQuads(count, 0);
}

// Points the vertex, colour and texture-coordinate arrays at the bound buffer's quad `firstQuad`.
void LMTextureAtlas::pointArraysAt(uint64_t firstQuad) const
{
    // These are byte offsets into the bound GL_ARRAY_BUFFER, not pointers; each array steps one
    // vertex at a time, starting at quad firstQuad's first vertex.
    const size_t base = firstQuad * kQuadBytes;
    glVertexPointer(3, GL_FLOAT, kVertexStride, reinterpret_cast<const GLvoid*>(base + offsetof(lmV3F_C4B_T2F, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, kVertexStride,
                   reinterpret_cast<const GLvoid*>(base + offsetof(lmV3F_C4B_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, kVertexStride,
                      reinterpret_cast<const GLvoid*>(base + offsetof(lmV3F_C4B_T2F, texCoords)));
}

// Uploads the changed slots inside [from, to); what lies outside stays marked for a later draw.
void LMTextureAtlas::uploadDirtyQuads(uint64_t from, uint64_t to)
{
    const uint64_t first = std::max(from, dirtyFrom_);
    const uint64_t last = std::min(to, dirtyTo_);
    if (first < last)
        glBufferSubData(GL_ARRAY_BUFFER, bufferBytes(first, kQuadBytes), bufferBytes(last - first, kQuadBytes),
                        quads_ + first);
    // The dirty range is kept whole, not trimmed: with dirty [5, 20) and a draw over [0, 10),
    // slots 5 to 9 are uploaded now and again on the next draw.
    if (from <= dirtyFrom_ && dirtyTo_ <= to)
        dirty_ = false;
}

void LMTextureAtlas::drawNumberOfQuads(uint64_t count, uint64_t start)
{
    // Reset before any early return, so the first change after this draw is counted again by
    // noteVisibleChange.
    changesNoted_ = false;
    if (start >= capacity_)
        return;
    // Example: start 10, count 100 and capacity 50 draw 40 quads. The count is not held to
    // totalQuads.
    count = std::min(count, capacity_ - start);
    if (count == 0)
        return;

    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    // glBufferSubData writes to the bound buffer, so the upload has to follow this bind.
    if (dirty_)
        uploadDirtyQuads(start, start + count);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    // One draw per range of kQuadsPerDraw: its indices count from the range's first quad.
    const uint64_t end = start + count;
    for (uint64_t from = start; from < end;) {
        // Example: start 16000, count 1000. The first pass points the arrays at quad 0 and draws
        // quads 16000 to 16383 from index byte 192000. The second points them at quad 16384 and
        // draws the remaining 616 quads.
        const uint64_t rangeStart = from - from % kQuadsPerDraw;
        const uint64_t to = std::min(end, rangeStart + kQuadsPerDraw);
        pointArraysAt(rangeStart);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((to - from) * kLMIndicesPerQuad), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const GLvoid*>(from * kIndexBytesPerQuad));
        from = to;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
