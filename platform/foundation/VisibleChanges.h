#pragma once
// One count of everything that may change what the window shows: work the main run loop ran
// (posted work, hooks, timers other than those that only pace drawing), input, and the engine's
// changes to its scene. Whoever drew at one count draws again only once the count has moved,
// unless its own content moves by itself (an animation, a spinner). Safe from any thread.

#include <cstdint>

namespace VisibleChanges {

void note();
uint64_t count();

} // namespace VisibleChanges
