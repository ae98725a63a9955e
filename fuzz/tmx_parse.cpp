// Tile-map files from arbitrary bytes: the input is written as a map file and parsed; a parsed
// map must hold exactly width x height GIDs in every layer that has data.
#include "content/tilemap/LMTMXMapInfo.h"

#include "Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Kept for the whole run (never destroyed), so the exit handler can still remove the folder.
const std::string& mapPath()
{
    static const std::string* path = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fuzz-tmx-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return new std::string((folder / "map.tmx").string());
    }();
    static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(std::filesystem::path(*path).parent_path()); }), true);
    (void)cleanup;
    return *path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (lmSetLogSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string& path = mapPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    LMRef<LMTMXMapInfo> info = LMTMXMapInfo::formatWithTMXFile(path);
    if (!info)
        return 0;
    for (const LMRef<LMTMXLayerInfo>& layer : info->layers()) {
        const uint32_t* tiles = layer->tiles();
        const size_t count = static_cast<size_t>(layer->layerSize().width * layer->layerSize().height);
        uint32_t sum = 0;
        for (size_t i = 0; tiles && i < count; ++i)
            sum += tiles[i];
        (void)sum;
    }
    return 0;
}
