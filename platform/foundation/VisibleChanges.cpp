#include "VisibleChanges.h"

namespace {

std::atomic<uint64_t> gCount{0};

} // namespace

namespace VisibleChanges {

std::atomic<bool> detail::gNoted{false};

uint64_t count()
{
    // Notes since the last read move the count once: a reader only asks whether it moved.
    if (detail::gNoted.exchange(false, std::memory_order_relaxed))
        return gCount.fetch_add(1, std::memory_order_relaxed) + 1;
    return gCount.load(std::memory_order_relaxed);
}

} // namespace VisibleChanges
