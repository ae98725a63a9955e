#include "content/tilemap/LMTMXTilesetInfo.h"

#include <algorithm>

Rect LMTMXTilesetInfo::rectForGID(uint32_t gid) const
{
    const uint32_t index = gid - firstGid_;
    const double stepX = tileSize_.width + spacing_;
    const double stepY = tileSize_.height + spacing_;
    const double usableWidth = imageSize_.width - 2.0 * margin_ + spacing_;
    // A degenerate tileset (no width, or tiles wider than the picture) lays every tile in row 0.
    const double perRowValue = stepX > 0 ? usableWidth / stepX : 0;
    const uint64_t perRow = perRowValue >= 1 ? static_cast<uint64_t>(std::min(perRowValue, 1e18)) : 0;
    const uint64_t column = perRow ? index % perRow : index;
    const uint64_t row = perRow ? index / perRow : 0;
    return RectMake(stepX * column + margin_, stepY * row + margin_, tileSize_.width, tileSize_.height);
}
