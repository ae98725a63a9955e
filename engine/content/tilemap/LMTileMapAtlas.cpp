/*
 * Builds an atlas node from a TGA tile map. loadTGAfile reads and vets the map, and the atlas is
 * made with one quad per non-empty cell. updateAtlasValues then fills those quads and records each
 * cell's quad index, so setTile can later rewrite the right one. The decoded pixels stay in
 * tgaInfo_ as the map's editable state until releaseMap; after that, tileAt and setTile fail their
 * assertions.
 */
#include "content/tilemap/LMTileMapAtlas.h"

#include "content/tilemap/LMTileMapLimits.h"
#include "files/LMFileUtils.h"

#include "Log.h"
#include "NamedException.h"

#include <optional>

LMRef<LMTileMapAtlas> LMTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                               int32_t tileWidth, int32_t tileHeight)
{
    return lmInit(new LMTileMapAtlas, [&](LMTileMapAtlas& atlas) {
        return atlas.initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    });
}

bool LMTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth,
                                      int32_t tileHeight)
{
    // The map is loaded first because its count of non-empty cells sizes the atlas. If it cannot
    // be loaded, loadTGAfile throws and the atlas is never made.
    loadTGAfile(mapFile);
    if (!LMAtlasNode::initWithTileFile(tile, static_cast<uint64_t>(tileWidth), static_cast<uint64_t>(tileHeight),
                                       static_cast<uint64_t>(itemsToRender_)))
        return false;
    // The index map must exist before updateAtlasValues, which writes into it.
    posToAtlasIndex_ = std::make_unique<std::map<std::pair<int64_t, int64_t>, uint64_t>>();
    updateAtlasValues();
    // Content size is cells times tile size: a 16x8 map of 32-pixel tiles is 512x256 pixels.
    setContentSizeInPixels(SizeMake(static_cast<double>(tgaInfo_->width) * static_cast<double>(itemWidth_),
                                    static_cast<double>(tgaInfo_->height) * static_cast<double>(itemHeight_)));
    return true;
}

void LMTileMapAtlas::loadTGAfile(const std::string& file)
{
    LMAssert(!file.empty(), "file must be non-nil");
    const std::string path = LMFileUtils::fullPathFromRelativePath(file);
    std::string reason;
    std::optional<uint64_t> tiles;  // counted once the map has a colour per cell
    // Looked at before the cells are decoded: a few megabytes of run-length packets may fill a
    // hundred million of them. A cell is read as its first three bytes, so the map needs a colour
    // per pixel; each non-empty cell takes a quad, and a map of more than it holds is refused like
    // one that cannot be read.
    tgaInfo_ = lmTGALoad(path, &reason, [&tiles](const sImageTGA& header, const lmTGASource& pixels) {
        if (header.bytesPerPixel() < 3)
            return false;
        tiles = lmTGACountNonZeroPixels(header, pixels);
        return *tiles <= kLMTileMapMaxTiles;
    });
    // lmTGALoad returns a record carrying a status even on failure, so tgaInfo_ is not null here.
    const int32_t status = tgaInfo_->status;
    if (status == lmTGAStatusOK) {
        // The check ran for any map that loaded, so tiles holds the count; the limit keeps that
        // count within int32.
        itemsToRender_ = static_cast<int32_t>(*tiles);
        return;
    }
    // A refusal that has a count exceeded the limit. One without a count came from pixels of fewer
    // than three bytes, before counting began. A file that could not be read keeps the reason
    // lmTGALoad gave.
    if (status == lmTGAStatusRefused && tiles)
        reason = lmFormat("%llu tiles, more than a map holds (%llu)", static_cast<unsigned long long>(*tiles),
                          static_cast<unsigned long long>(kLMTileMapMaxTiles));
    else if (status == lmTGAStatusRefused)
        reason = "its pixels hold no colour";
    else if (status != lmTGAStatusCannotOpen)
        reason = lmTGAStatusDescription(status);
    lmLog("TileMapAtlas: cannot load %s: %s", lmLoggablePath(path).c_str(), reason.c_str());
    refuseMap();
}

void LMTileMapAtlas::refuseMap()
{
    // The map is dropped before throwing, so no half-vetted pixels stay on the node.
    tgaInfo_ = nullptr;
    throw NamedException("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
}

size_t LMTileMapAtlas::cellOffset(lmGridSize position) const
{
    // Cells are stored row by row: on a map 4 wide with 3 bytes per pixel, cell (1, 2) starts at
    // (1 + 2*4) * 3 = 27.
    return static_cast<size_t>(position.x + position.y * tgaInfo_->width) * tgaInfo_->bytesPerPixel();
}

void LMTileMapAtlas::checkPosition(lmGridSize position, const char* xText, const char* yText) const
{
    LMAssert(position.x >= 0 && position.x < tgaInfo_->width, "%s", xText);
    LMAssert(position.y >= 0 && position.y < tgaInfo_->height, "%s", yText);
}

lmColor3B LMTileMapAtlas::tileAt(lmGridSize position) const
{
    LMAssert(tgaInfo_, "tgaInfo must not be nil");
    checkPosition(position, "Invalid position.x", "Invalid position.y");
    const uint8_t* bytes = &tgaInfo_->imageData[cellOffset(position)];
    return {bytes[0], bytes[1], bytes[2]};
}

void LMTileMapAtlas::setTile(lmColor3B tile, lmGridSize position)
{
    LMAssert(tgaInfo_, "tgaInfo must not be nil");
    LMAssert(posToAtlasIndex_, "posToAtlasIndex must not be nil");
    checkPosition(position, "Invalid position.x", "Invalid position.y");
    LMAssert(tile.r != 0, "R component must be non 0");
    uint8_t* bytes = &tgaInfo_->imageData[cellOffset(position)];
    // An empty cell has no quad and no entry in posToAtlasIndex_, so it cannot be retiled. The
    // non-zero red asserted above keeps a retiled cell from becoming empty, so it keeps its quad.
    if (bytes[0] == 0)
        return;
    bytes[0] = tile.r;
    bytes[1] = tile.g;
    bytes[2] = tile.b;
    updateAtlasValueAt(position, tile, posToAtlasIndex_->at({position.x, position.y}));
}

void LMTileMapAtlas::releaseMap()
{
    tgaInfo_ = nullptr;
    posToAtlasIndex_ = nullptr;
}

void LMTileMapAtlas::updateAtlasValues()
{
    LMAssert(tgaInfo_, "tgaInfo must be non-nil");
    uint64_t index = 0;
    // Cells are walked column by column, with x outermost, so quad indices follow that order. The
    // walk stops once itemsToRender_ quads are filled.
    for (int64_t x = 0; x < tgaInfo_->width; ++x) {
        for (int64_t y = 0; y < tgaInfo_->height && index < static_cast<uint64_t>(itemsToRender_); ++y) {
            const uint8_t* bytes = &tgaInfo_->imageData[cellOffset({x, y})];
            if (bytes[0] == 0)
                continue;
            updateAtlasValueAt({x, y}, {bytes[0], bytes[1], bytes[2]}, index);
            (*posToAtlasIndex_)[{x, y}] = index;
            ++index;
        }
    }
}

void LMTileMapAtlas::updateAtlasValueAt(lmGridSize position, lmColor3B value, uint64_t index)
{
    // The quad sits at the cell's pixel position, and the red value picks the tile: cell (3, 2)
    // with 32x16 tiles goes to (96, 32).
    updateCellQuad(value.r, static_cast<float>(position.x) * static_cast<float>(itemWidth_),
                   static_cast<float>(position.y) * static_cast<float>(itemHeight_), index);
}
