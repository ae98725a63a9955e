#pragma once
// What a tile map read from a file may ask for, whichever kind of file lays it out.

#include <cstdint>

// A map holds at most this many tiles (all layers of a TMX map, the non-empty cells of a TGA
// map), so the quads it may need take at most 27 MiB (96 bytes and 12 of indices each) and a map
// at the limit builds in a fraction of a second.
inline constexpr uint64_t kLMTileMapMaxTiles = uint64_t{1} << 18;
