#pragma once
// A tile map laid out by a TGA picture: each pixel is a cell and its red value the number of the
// tile drawn there (0: empty). One atlas quad per non-empty cell; cells can be read and retiled
// but not added. Cells count x to the right and y up from the bottom row.

#include "content/tilemap/lmTGA.h"
#include "nodes/LMAtlasNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class LMTileMapAtlas : public LMAtlasNode {
public:
    // Raises the NamedException "TileMapAtlasLoadTGA" when the map cannot be loaded, holds no
    // colour per cell or more than kLMTileMapMaxTiles non-empty cells; null when the tile picture
    // cannot be loaded.
    static LMRef<LMTileMapAtlas> tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                          int32_t tileWidth, int32_t tileHeight);
    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth, int32_t tileHeight);

    // The cell's R, G, B.
    lmColor3B tileAt(lmGridSize position) const;
    // Retiles a non-empty cell; an empty cell stays empty. `tile.r` must not be 0.
    void setTile(lmColor3B tile, lmGridSize position);
    // Lets go of the map; afterwards cells cannot be read or changed.
    void releaseMap();

    const sImageTGA* tgaInfo() const { return tgaInfo_.get(); }
    int32_t itemsToRender() const { return itemsToRender_; }

    void updateAtlasValues() override;

protected:
    LMTileMapAtlas() = default;
    using LMAtlasNode::initWithTileFile;

private:
    void loadTGAfile(const std::string& file);
    // Lets go of the map and raises "TileMapAtlasLoadTGA".
    [[noreturn]] void refuseMap();
    void updateAtlasValueAt(lmGridSize position, lmColor3B value, uint64_t index);
    // Where the cell's bytes start in the map's pixels.
    size_t cellOffset(lmGridSize position) const;
    void checkPosition(lmGridSize position, const char* xText, const char* yText) const;

    std::unique_ptr<sImageTGA> tgaInfo_;
    // Cell (x, y) to the atlas index of its quad.
    std::unique_ptr<std::map<std::pair<int64_t, int64_t>, uint64_t>> posToAtlasIndex_;
    int32_t itemsToRender_ = 0;
};
