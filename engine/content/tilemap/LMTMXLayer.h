#pragma once
// One layer of a tile map, drawn from one tileset texture as a sprite batch node: every
// non-empty cell has a quad in the atlas without a sprite of its own; a sprite is made for a
// cell only when asked for (tileAt). The atlas keeps cell order: a sorted array maps each quad
// to its cell index z = x + y * width, so finding a cell's quad is a binary search.

#include "content/tilemap/LMTMXLayerInfo.h"
#include "content/tilemap/LMTMXTilesetInfo.h"
#include "sprites/LMSpriteBatchNode.h"

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class LMTMXMapInfo;
class LMSprite;

class LMTMXLayer : public LMSpriteBatchNode {
public:
    // The tileset may be null (a layer without tiles): the layer then draws nothing and takes
    // no GID but 0. A layer the file describes in a way it cannot be drawn (its tileset's picture
    // missing or unreadable, GIDs of several tilesets, an offset or automatic vertex z in a
    // hexagonal map) gives null, with the reason logged.
    static LMRef<LMTMXLayer> layerWithTilesetInfo(LMTMXTilesetInfo* tileset, LMTMXLayerInfo* layerInfo,
                                                  LMTMXMapInfo* mapInfo);
    virtual bool initWithTilesetInfo(LMTMXTilesetInfo* tileset, LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo);

    // Builds every tile's quad, once, and reads the layer's own properties.
    void setupTiles();
    // Frees the GID and atlas index arrays: tiles can no longer be read or changed.
    void releaseMap();

    // --- Tiles (positions in tiles, row 0 at the top) -------------------------------------------
    // The cell's sprite, made on first request and then kept as a child; null for an empty cell.
    LMSprite* tileAt(Point pos);
    uint32_t tileGIDAt(Point pos) const;
    // 0 removes the tile; a new GID on an empty cell inserts a quad in cell order.
    void setTileGID(uint32_t gid, Point pos);
    void removeTileAt(Point pos);

    // --- Geometry (pixels) ---------------------------------------------------------------------
    Point positionAt(Point pos) const;
    Point positionForOrthoAt(Point pos) const;
    Point positionForIsoAt(Point pos) const;
    Point positionForHexAt(Point pos) const;
    // Where a layer with this offset (in tiles) is placed.
    Point calculateLayerOffset(Point offset) const;
    int64_t vertexZForPos(Point pos) const;

    // --- Node overrides --------------------------------------------------------------------------
    // Tiles are added only through setTileGID and tileAt.
    void addChild(LMNode* child, int64_t z, int64_t tag) override;
    using LMNode::addChild;
    // A tile sprite: its cell becomes empty.
    void removeChild(LMNode* child, bool cleanup) override;
    // With automatic vertex z, an alpha test drops the transparent texels that would hide the
    // tiles behind them in the depth buffer.
    void draw() override;

    const PropertyValue* propertyNamed(const std::string& name) const;

    Size layerSize() const { return layerSize_; }
    void setLayerSize(Size size) { layerSize_ = size; }
    const std::string& layerName() const { return layerName_; }
    void setLayerName(std::string name) { layerName_ = std::move(name); }
    // width × height GIDs; null after releaseMap.
    const uint32_t* tiles() const { return tiles_.get(); }
    LMTMXTilesetInfo* tileset() const { return tileset_.get(); }
    void setTileset(LMTMXTilesetInfo* tileset) { tileset_ = LMRef<LMTMXTilesetInfo>(tileset); }
    uint64_t layerOrientation() const { return layerOrientation_; }
    void setLayerOrientation(uint64_t orientation) { layerOrientation_ = orientation; }
    Size mapTileSize() const { return mapTileSize_; }
    void setMapTileSize(Size size) { mapTileSize_ = size; }
    const PropertyValue::Dictionary& properties() const { return properties_; }
    void setProperties(PropertyValue::Dictionary properties) { properties_ = std::move(properties); }
    // For each quad in atlas order, its cell index (sorted ascending).
    const std::vector<uint64_t>& atlasIndexArray() const { return atlasIndexArray_; }

protected:
    LMTMXLayer() = default;

private:
    struct FreeDeleter {
        void operator()(uint32_t* tiles) const { std::free(tiles); }
    };

    void parseInternalProperties();
    // Why the file's description of the layer cannot be drawn; empty when it can.
    static std::string whyNotDrawn(const LMTMXTilesetInfo* tileset, const LMTMXLayerInfo& layerInfo,
                                   const LMTMXMapInfo& mapInfo);
    // The tileset's picture, or null with the reason in `why`.
    static LMRef<LMTexture2D> tilesetTexture(const LMTMXTilesetInfo& tileset, std::string& why);
    // Takes the info's GID array over (or copies it when the info no longer owns it); a layer
    // without data gets an empty one.
    void takeTiles(LMTMXLayerInfo* layerInfo);
    // The cell index of a position, after checking it and that the map is still there.
    uint64_t cellIndex(Point pos) const;
    // The reused sprite set up to compute the quad of `gid` at `pos`.
    LMSprite* reusedTileFor(uint32_t gid, Point pos);
    void setupTileSprite(LMSprite* sprite, Point pos) const;
    void appendTileForGID(uint32_t gid, Point pos);
    void insertTileForGID(uint32_t gid, Point pos);
    void updateTileForGID(uint32_t gid, Point pos);
    uint64_t atlasIndexForExistantZ(uint64_t z) const;
    uint64_t atlasIndexForNewZ(uint64_t z) const;
    // Tile sprites at atlas index `from` or later move by `delta` (+1 or -1).
    void shiftTileSprites(uint64_t from, int64_t delta);
    LMSprite* tileSpriteForCell(uint64_t z) const;

    LMRef<LMTMXTilesetInfo> tileset_;
    std::string layerName_;
    Size layerSize_;
    Size mapTileSize_;
    std::unique_ptr<uint32_t[], FreeDeleter> tiles_;
    uint64_t layerOrientation_ = 0;
    PropertyValue::Dictionary properties_;
    uint8_t opacity_ = 255;
    uint64_t minGID_ = 0;
    uint64_t maxGID_ = 0;
    int64_t vertexZvalue_ = 0;
    bool useAutomaticVertexZ_ = false;
    float alphaFuncValue_ = 0;
    LMRef<LMSprite> reusedTile_;
    std::vector<uint64_t> atlasIndexArray_;
};
