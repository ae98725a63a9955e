// Tile-map files from arbitrary bytes: the input is written as a map file and parsed; a parsed
// map must hold exactly width x height GIDs in every layer that has data, and stay within the
// map's limits of layers and tiles, none of negative size.
#include "FuzzSupport.h"

#include "content/tilemap/LMTMXMapInfo.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    static const std::string path = fuzz::scratchPath("map.tmx");
    fuzz::writeFile(path, data, size);
    LMRef<LMTMXMapInfo> info = LMTMXMapInfo::formatWithTMXFile(path);
    if (!info)
        return 0;
    if (info->layers().size() > kLMTMXMaxLayers)
        fuzz::fail("more layers than a map holds");
    double mapTiles = 0;
    for (const LMRef<LMTMXLayerInfo>& layer : info->layers()) {
        if (layer->layerSize().width < 0 || layer->layerSize().height < 0)
            fuzz::fail("a layer of negative size");
        mapTiles += layer->layerSize().width * layer->layerSize().height;
        if (mapTiles > double(kLMTileMapMaxTiles))
            fuzz::fail("more tiles than a map holds");
        const uint32_t* tiles = layer->tiles();
        const size_t count = static_cast<size_t>(layer->layerSize().width * layer->layerSize().height);
        uint32_t sum = 0;
        for (size_t i = 0; tiles && i < count; ++i)
            sum += tiles[i];
        (void)sum;
    }
    return 0;
}
