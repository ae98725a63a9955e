#include "VisibleChanges.h"

#include <atomic>

namespace {

std::atomic<uint64_t> gCount{0};

} // namespace

namespace VisibleChanges {

void note()
{
    gCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t count()
{
    return gCount.load(std::memory_order_relaxed);
}

} // namespace VisibleChanges
