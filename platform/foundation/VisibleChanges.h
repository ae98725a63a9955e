#pragma once
// One count of everything that may change what the window shows: work the main run loop ran
// (posted work, hooks, timers other than those that only pace drawing), input, and the engine's
// changes to its scene. Whoever drew at one count draws again only once the count has moved,
// unless its own content moves by itself (an animation, a spinner). Safe from any thread.

#include <atomic>
#include <cstdint>

namespace VisibleChanges {

namespace detail {
extern std::atomic<bool> gNoted;
} // namespace detail

// A plain store, cheap enough for every timer call and action step; the count moves when it is
// next read.
inline void note()
{
    detail::gNoted.store(true, std::memory_order_relaxed);
}

// Whether a change was noted since the count was last read: a caller that would have to work
// out whether its change shows may skip that.
inline bool pending()
{
    return detail::gNoted.load(std::memory_order_relaxed);
}

uint64_t count();

} // namespace VisibleChanges
