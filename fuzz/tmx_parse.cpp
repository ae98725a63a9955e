// Tile-map files from arbitrary bytes: the input is written as a map file and parsed; a parsed
// map must hold exactly width x height GIDs in every layer that has data, and stay within the
// map's limits of layers and tiles, none of negative size. Then a tiled map is made from a small
// one, beside a tileset picture "t.png": whatever the file says, the map is made or refused,
// never an assertion.
#include "FuzzSupport.h"

#include "content/tilemap/LMTMXMapInfo.h"
#include "content/tilemap/LMTMXTiledMap.h"
#include "textures/LMTextureCache.h"

#include "image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Maps of more tiles are only parsed: building a quad for each of a full map's tiles takes
// seconds under the sanitizers, and the parse has checked what the file can ask for.
constexpr double kMaxBuiltTiles = 4096;

// Answers the map's tiles.
double checkInfo(const LMTMXMapInfo& info)
{
    if (info.layers().size() > kLMTMXMaxLayers)
        fuzz::fail("more layers than a map holds");
    double mapTiles = 0;
    for (const LMRef<LMTMXLayerInfo>& layer : info.layers()) {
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
    return mapTiles;
}

// A 64 x 32 picture: two rows of two 32-pixel tiles, as the seeds' tilesets cut it.
void writeTilesetPicture(const std::string& path)
{
    LMRef<Image> picture = Image::imageWithPixels(64, 32, 8, 32, 64 * 4, ColorModel::RGB, kImageAlphaPremultipliedLast,
                                                  std::vector<uint8_t>(64 * 32 * 4, 0xFF));
    if (!picture || !picture->writePNGToFile(path))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    fuzz::makeGLContextCurrent();
    static const std::string path = fuzz::scratchPath("map.tmx");
    static const bool pictured = (writeTilesetPicture(fuzz::scratchPath("t.png")), true);
    (void)pictured;
    fuzz::writeFile(path, data, size);
    LMRef<LMTMXMapInfo> info = LMTMXMapInfo::formatWithTMXFile(path);
    if (!info)
        return 0;
    const double mapTiles = checkInfo(*info);
    info = nullptr;
    if (mapTiles <= kMaxBuiltTiles)
        (void)LMTMXTiledMap::tiledMapWithTMXFile(path);
    LMTextureCache::purgeSharedTextureCache();
    return 0;
}
