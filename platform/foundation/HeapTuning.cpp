#include "foundation/HeapTuning.h"

#include <malloc.h>

namespace {

// Blocks below this come from the heap, which keeps them, not from mappings unmapped on free.
constexpr int kMmapThreshold = 64 << 20;
// Free memory at the top of the heap is given back only above this much.
constexpr int kTrimThreshold = 256 << 20;
// The heap grows in steps of at least this, so a frame's buffers fit without a system call.
constexpr int kTopPad = 16 << 20;

} // namespace

void keepFreedMemoryInProcess()
{
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
}
