/*
 * Creates layer infos and frees an owned GID array, both on destruction and when a different array
 * replaces it.
 */
#include "content/tilemap/LMTMXLayerInfo.h"

#include <cstdlib>

LMRef<LMTMXLayerInfo> LMTMXLayerInfo::layerInfo()
{
    return lmInit(new LMTMXLayerInfo, [](LMTMXLayerInfo& info) { return info.init(); });
}

LMTMXLayerInfo::~LMTMXLayerInfo()
{
    if (ownTiles_)
        std::free(tiles_);
}

void LMTMXLayerInfo::setTiles(uint32_t* tiles)
{
    // Passing the array already held skips the free, which would otherwise leave tiles_ pointing
    // at freed memory.
    if (ownTiles_ && tiles_ != tiles)
        std::free(tiles_);
    tiles_ = tiles;
}
