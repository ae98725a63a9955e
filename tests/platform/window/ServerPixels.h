#pragma once
// What the X server holds for a window, read on a connection of the test's own (kept apart from
// the platform's headers: Xlib's names clash with them).

#include <optional>

// The pixel at (x, y) of the shown top-level window of that size, as 0xRRGGBB; nullopt when no
// such window is found.
std::optional<unsigned long> serverPixel(int width, int height, int x, int y);
