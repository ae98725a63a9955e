/*
 * Builds and edits one tile-map layer as a sprite batch. initWithTilesetInfo checks the file's
 * data, loads the tileset texture and takes the GID array over; setupTiles then appends one atlas
 * quad per non-empty cell in cell order, each computed through a single reused sprite.
 * atlasIndexArray_ stays sorted by cell index and parallel to the atlas quads, so edits find a
 * cell's quad by binary search and insert or erase at matching positions. Sprites made by tileAt
 * are children tagged with their cell index, and their atlas indices are shifted whenever a quad
 * is inserted or removed before them.
 */
#include "content/tilemap/LMTMXLayer.h"

#include "content/tilemap/LMTMXMapInfo.h"
#include "sprites/LMSprite.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "gl/GLES.h"

#include <algorithm>
#include <cstring>

LMRef<LMTMXLayer> LMTMXLayer::layerWithTilesetInfo(LMTMXTilesetInfo* tileset, LMTMXLayerInfo* layerInfo,
                                                   LMTMXMapInfo* mapInfo)
{
    return lmInit(new LMTMXLayer, [&](LMTMXLayer& layer) { return layer.initWithTilesetInfo(tileset, layerInfo, mapInfo); });
}

bool LMTMXLayer::initWithTilesetInfo(LMTMXTilesetInfo* tileset, LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo)
{
    // The texture is loaded only when the checks pass and a tileset exists; a load failure fills
    // `why`, so the same log line reports it.
    std::string why = whyNotDrawn(tileset, *layerInfo, *mapInfo);
    LMRef<LMTexture2D> texture = why.empty() && tileset ? tilesetTexture(*tileset, why) : nullptr;
    if (!why.empty()) {
        LUMARALOG("%s: %s", lmLoggablePath(mapInfo->filename()).c_str(), why.c_str());
        return false;
    }
    const Size size = layerInfo->layerSize();
    // Initial atlas capacity is about 35% of the cells plus one: a 10×10 layer starts with 36
    // quads, and setupTiles grows it if more are needed.
    const auto capacity = static_cast<uint64_t>(size.width * size.height * 0.35 + 1);
    if (!initWithTexture(texture.get(), capacity))
        return false;
    layerName_ = layerInfo->name();
    layerSize_ = size;
    // takeTiles sizes its copy from layerSize_, so layerSize_ must be set first.
    takeTiles(layerInfo);
    minGID_ = layerInfo->minGID();
    maxGID_ = layerInfo->maxGID();
    opacity_ = layerInfo->opacity();
    properties_ = layerInfo->properties();
    tileset_ = LMRef<LMTMXTilesetInfo>(tileset);
    mapTileSize_ = mapInfo->tileSize();
    // calculateLayerOffset switches on the orientation and scales by the tile size, so both must
    // be stored before it runs.
    layerOrientation_ = static_cast<uint64_t>(mapInfo->orientation());
    setPositionInPixels(calculateLayerOffset(layerInfo->offset()));
    atlasIndexArray_.reserve(std::max<uint64_t>(1, static_cast<uint64_t>(size.width * size.height)));
    setContentSizeInPixels({size.width * mapTileSize_.width, size.height * mapTileSize_.height});
    return true;
}

// What the file decides is checked here, so that it never reaches the assertions of setupTiles,
// calculateLayerOffset and vertexZForPos, which stay for callers' faults.
std::string LMTMXLayer::whyNotDrawn(const LMTMXTilesetInfo* tileset, const LMTMXLayerInfo& layerInfo,
                                     const LMTMXMapInfo& mapInfo)
{
    const uint32_t* tiles = layerInfo.tiles();
    const auto cells = static_cast<size_t>(layerInfo.layerSize().width * layerInfo.layerSize().height);
    // A null GID array skips the scan; any non-zero GID below the tileset's first GID, or any at
    // all without a tileset, rejects the layer.
    for (size_t z = 0; tiles && z < cells; ++z) {
        if (tiles[z] != 0 && (!tileset || tiles[z] < tileset->firstGid()))
            return "TMX: Only 1 tilset per layer is supported";
    }
    // Only hexagonal maps have the further restrictions below.
    if (mapInfo.orientation() != LMTMXOrientationHex)
        return "";
    if (layerInfo.offset().x != 0 || layerInfo.offset().y != 0)
        return "offset for hexagonal map not implemented yet";
    const auto vertexZ = layerInfo.properties().find("lm_vertexz");
    if (vertexZ != layerInfo.properties().end() && vertexZ->second.stringValue() == "automatic")
        return "TMX Hexa zOrder not supported";
    return "";
}

LMRef<LMTexture2D> LMTMXLayer::tilesetTexture(const LMTMXTilesetInfo& tileset, std::string& why)
{
    if (tileset.sourceImage().empty()) {
        why = lmFormat("TMX: tileset \"%s\" has no image", lmLoggable(tileset.name()).c_str());
        return nullptr;
    }
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(tileset.sourceImage());
    if (!texture)
        why = "TMX: cannot load the tileset image " + lmLoggablePath(tileset.sourceImage());
    return texture;
}

void LMTMXLayer::takeTiles(LMTMXLayerInfo* layerInfo)
{
    const auto cells = static_cast<size_t>(layerSize_.width * layerSize_.height);
    uint32_t* tiles = layerInfo->tiles();
    // Ownership passes to the layer; clearing the info's flag keeps the array from having two
    // owners.
    if (tiles && layerInfo->ownTiles()) {
        layerInfo->setOwnTiles(false);
        tiles_.reset(tiles);
        return;
    }
    // At least one cell is allocated, so even a zero-sized layer has a non-null, all-empty (GID 0)
    // array.
    tiles_.reset(static_cast<uint32_t*>(std::calloc(std::max<size_t>(cells, 1), sizeof(uint32_t))));
    LMAssert(tiles_ != nullptr, "TMXLayer: not enough memory for %zu tiles", cells);
    if (tiles)
        std::memcpy(tiles_.get(), tiles, cells * sizeof(uint32_t));
}

void LMTMXLayer::setupTiles()
{
    if (LMTexture2D* texture = this->texture()) {
        // The tileset learns the texture's pixel size before any GID is turned into a rect below.
        tileset_->setImageSize(texture->contentSizeInPixels());
        texture->setAliasTexParameters();
    }
    parseInternalProperties();

    const auto width = static_cast<uint64_t>(layerSize_.width);
    const auto height = static_cast<uint64_t>(layerSize_.height);
    // Checked before any quad is built: every GID must belong to the layer's one tileset.
    minGID_ = UINT32_MAX;
    maxGID_ = 0;
    uint64_t quads = 0;
    for (uint64_t z = 0; z < width * height; ++z) {
        if (const uint32_t gid = tiles_[z]) {
            minGID_ = std::min<uint64_t>(minGID_, gid);
            maxGID_ = std::max<uint64_t>(maxGID_, gid);
            ++quads;
        }
    }
    LMAssert(maxGID_ == 0 || (tileset_ && minGID_ >= tileset_->firstGid()), "TMX: Only 1 tilset per layer is supported");
    // One resize to the quads needed, rather than one per growth step of the batch node, each of
    // which reallocates and re-uploads the whole atlas; should it fail, adding the quads grows
    // the atlas as usual.
    if (quads > textureAtlas()->capacity())
        textureAtlas()->resizeCapacity(quads);
    // Row-major order appends quads in ascending cell index, which keeps atlasIndexArray_ sorted
    // with push_back alone.
    for (uint64_t y = 0; y < height; ++y) {
        for (uint64_t x = 0; x < width; ++x) {
            if (const uint32_t gid = tiles_[x + y * width])
                appendTileForGID(gid, PointMake(static_cast<double>(x), static_cast<double>(y)));
        }
    }
}

void LMTMXLayer::releaseMap()
{
    tiles_.reset();
    atlasIndexArray_ = {};
}

void LMTMXLayer::parseInternalProperties()
{
    // "automatic" derives each tile's vertex z from its position; any other value is a fixed
    // vertex z for every tile.
    if (const PropertyValue* vertexZ = propertyNamed("lm_vertexz")) {
        if (vertexZ->stringValue() == "automatic")
            useAutomaticVertexZ_ = true;
        else
            vertexZvalue_ = vertexZ->integerValue();
    }
    const PropertyValue* alphaFunc = propertyNamed("lm_alpha_func");
    // Without the property the threshold is 0, so draw's GL_GREATER test drops only fully
    // transparent texels.
    alphaFuncValue_ = alphaFunc ? static_cast<float>(alphaFunc->doubleValue()) : 0;
}

const PropertyValue* LMTMXLayer::propertyNamed(const std::string& name) const
{
    const auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

// --- Tiles -----------------------------------------------------------------------------------------

uint64_t LMTMXLayer::cellIndex(Point pos) const
{
    // Example: in a 20-wide layer, position (3, 2) gives cell 3 + 2 × 20 = 43.
    LMAssert(pos.x >= 0 && pos.x < layerSize_.width && pos.y >= 0 && pos.y < layerSize_.height,
             "TMXLayer: invalid position");
    LMAssert(tiles_ != nullptr, "TMXLayer: the tiles map has been released");
    return static_cast<uint64_t>(pos.x) + static_cast<uint64_t>(pos.y) * static_cast<uint64_t>(layerSize_.width);
}

LMSprite* LMTMXLayer::tileAt(Point pos)
{
    const uint64_t z = cellIndex(pos);
    const uint32_t gid = tiles_[z];
    if (gid == 0)
        return nullptr;
    if (LMSprite* existing = tileSpriteForCell(z))
        return existing;
    // The cell's quad already exists; the new sprite is attached to it at its atlas index and
    // tagged with the cell index, which is how tileSpriteForCell finds it later.
    LMRef<LMSprite> tile = LMSprite::spriteWithBatchNodeRectInPixels(this, tileset_->rectForGID(gid));
    setupTileSprite(tile.get(), pos);
    addSpriteWithoutQuad(tile.get(), atlasIndexForExistantZ(z), static_cast<int64_t>(z));
    return tile.get();
}

uint32_t LMTMXLayer::tileGIDAt(Point pos) const
{
    return tiles_[cellIndex(pos)];
}

void LMTMXLayer::setTileGID(uint32_t gid, Point pos)
{
    const uint64_t z = cellIndex(pos);
    // With no tileset, only 0 is accepted.
    LMAssert(gid == 0 || (tileset_ && gid >= tileset_->firstGid()), "TMXLayer: invalid gid");
    const uint32_t current = tiles_[z];
    if (gid == current)
        return;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    if (current == 0) {
        insertTileForGID(gid, pos);
        return;
    }
    // A cell that already has a sprite is retextured through it; otherwise the quad is rewritten
    // through the reused sprite.
    if (LMSprite* sprite = tileSpriteForCell(z)) {
        const Rect rect = tileset_->rectForGID(gid);
        sprite->setTextureRectInPixels(rect, false, rect.size);
        tiles_[z] = gid;
        return;
    }
    updateTileForGID(gid, pos);
}

void LMTMXLayer::removeTileAt(Point pos)
{
    const uint64_t z = cellIndex(pos);
    if (tiles_[z] == 0)
        return;
    // Looked up before the index is erased, since the erase changes the positions after it.
    const uint64_t atlasIndex = atlasIndexForExistantZ(z);
    tiles_[z] = 0;
    atlasIndexArray_.erase(atlasIndexArray_.begin() + static_cast<ptrdiff_t>(atlasIndex));
    if (LMSprite* sprite = tileSpriteForCell(z)) {
        // The base-class call is used so that this class's removeChild does not clear the cell and
        // erase its index a second time.
        LMSpriteBatchNode::removeChild(sprite, true);
        return;
    }
    textureAtlas()->removeQuadAtIndex(atlasIndex);
    // Every later quad moved down one place, so sprites pointing past the removed quad follow.
    shiftTileSprites(atlasIndex, -1);
}

void LMTMXLayer::setupTileSprite(LMSprite* sprite, Point pos) const
{
    sprite->setPositionInPixels(positionAt(pos));
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint({0, 0});
    sprite->setOpacity(opacity_);
}

LMSprite* LMTMXLayer::reusedTileFor(uint32_t gid, Point pos)
{
    const Rect rect = tileset_->rectForGID(gid);
    // Created once and reused for every quad this layer computes without a sprite of its own.
    if (!reusedTile_)
        reusedTile_ = LMSprite::spriteWithBatchNodeRectInPixels(this, rect);
    // Detached from the quad it wrote last, which its colour setters would otherwise rewrite.
    reusedTile_->setAtlasIndex(kLMSpriteIndexNotInitialized);
    reusedTile_->setTextureRectInPixels(rect, false, rect.size);
    setupTileSprite(reusedTile_.get(), pos);
    return reusedTile_.get();
}

void LMTMXLayer::appendTileForGID(uint32_t gid, Point pos)
{
    const uint64_t z = cellIndex(pos);
    // Appending at the current count is correct only while cells arrive in ascending order, as in
    // setupTiles.
    addQuadFromSprite(reusedTileFor(gid, pos), atlasIndexArray_.size());
    atlasIndexArray_.push_back(z);
}

void LMTMXLayer::insertTileForGID(uint32_t gid, Point pos)
{
    const uint64_t z = cellIndex(pos);
    // upper_bound gives the slot after every smaller cell: with cells [2, 5, 9], cell 7 goes to
    // index 2, and the sprite at index 2 moves to 3.
    const uint64_t atlasIndex = atlasIndexForNewZ(z);
    // The tile sprites after the new quad move up before the quad takes their place.
    shiftTileSprites(atlasIndex, +1);
    addQuadFromSprite(reusedTileFor(gid, pos), atlasIndex);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + static_cast<ptrdiff_t>(atlasIndex), z);
    tiles_[z] = gid;
}

void LMTMXLayer::updateTileForGID(uint32_t gid, Point pos)
{
    const uint64_t z = cellIndex(pos);
    LMSprite* tile = reusedTileFor(gid, pos);
    // Pointing the reused sprite at the existing quad makes its transform update rewrite that
    // cell's quad in place.
    tile->setAtlasIndex(atlasIndexForExistantZ(z));
    tile->setDirty(true);
    tile->updateTransform();
    tiles_[z] = gid;
}

uint64_t LMTMXLayer::atlasIndexForExistantZ(uint64_t z) const
{
    // lower_bound finds the first cell not below z; the assertion requires that it is z itself.
    const auto found = std::lower_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    LMAssert(found != atlasIndexArray_.end() && *found == z, "TMX atlas index not found. Shall not happen");
    return static_cast<uint64_t>(found - atlasIndexArray_.begin());
}

uint64_t LMTMXLayer::atlasIndexForNewZ(uint64_t z) const
{
    return static_cast<uint64_t>(std::upper_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z) -
                                 atlasIndexArray_.begin());
}

void LMTMXLayer::shiftTileSprites(uint64_t from, int64_t delta)
{
    LMArray* kids = children();
    for (uint64_t i = 0; kids && i < kids->count(); ++i) {
        auto* sprite = static_cast<LMSprite*>(kids->objectAtIndex(i));
        // The cast holds because addChild is refused, so children come only from tileAt.
        if (sprite->atlasIndex() >= from)
            sprite->setAtlasIndex(static_cast<uint64_t>(static_cast<int64_t>(sprite->atlasIndex()) + delta));
    }
}

LMSprite* LMTMXLayer::tileSpriteForCell(uint64_t z) const
{
    // Tile sprites are tagged with their cell index.
    return static_cast<LMSprite*>(getChildByTag(static_cast<int64_t>(z)));
}

// --- Node overrides ------------------------------------------------------------------------------------

void LMTMXLayer::addChild(LMNode*, int64_t, int64_t)
{
    LMAssert(false, "addChild: is not supported on LMTMXLayer. Instead use setTileGID:at:/tileAt:");
}

void LMTMXLayer::removeChild(LMNode* child, bool cleanup)
{
    if (!child)
        return;
    LMAssert(children() && children()->containsObject(child), "Tile does not belong to TMXLayer");
    // A tile sprite's atlas index is also its position in atlasIndexArray_, which gives the cell
    // to empty.
    const uint64_t atlasIndex = static_cast<LMSprite*>(child)->atlasIndex();
    tiles_[atlasIndexArray_[atlasIndex]] = 0;
    atlasIndexArray_.erase(atlasIndexArray_.begin() + static_cast<ptrdiff_t>(atlasIndex));
    LMSpriteBatchNode::removeChild(child, cleanup);
}

void LMTMXLayer::draw()
{
    if (!useAutomaticVertexZ_) {
        LMSpriteBatchNode::draw();
        return;
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, alphaFuncValue_);
    LMSpriteBatchNode::draw();
    glDisable(GL_ALPHA_TEST);
}

// --- Geometry --------------------------------------------------------------------------------------------

Point LMTMXLayer::positionAt(Point pos) const
{
    // Unknown orientations place every tile at the origin.
    switch (layerOrientation_) {
    case LMTMXOrientationOrtho:
        return positionForOrthoAt(pos);
    case LMTMXOrientationIso:
        return positionForIsoAt(pos);
    case LMTMXOrientationHex:
        return positionForHexAt(pos);
    default:
        return PointZero;
    }
}

Point LMTMXLayer::positionForOrthoAt(Point pos) const
{
    // Rows are flipped: with height 10 and 32-pixel tiles, row 0 sits at y = 9 × 32 = 288.
    return {pos.x * mapTileSize_.width, (layerSize_.height - pos.y - 1) * mapTileSize_.height};
}

Point LMTMXLayer::positionForIsoAt(Point pos) const
{
    // Example: 64×32 tiles on a 10×10 layer put (0, 0) at (32 × 9, 16 × 18) = (288, 288), the top
    // corner of the diamond.
    return {mapTileSize_.width / 2 * (layerSize_.width + pos.x - pos.y - 1),
            mapTileSize_.height / 2 * (layerSize_.height * 2 - pos.x - pos.y - 2)};
}

Point LMTMXLayer::positionForHexAt(Point pos) const
{
    const bool oddColumn = static_cast<int64_t>(pos.x) % 2 != 0;
    // Columns are three quarters of a tile apart, and odd columns sit half a tile lower.
    return {pos.x * mapTileSize_.width * 3 / 4,
            (layerSize_.height - pos.y - 1) * mapTileSize_.height - (oddColumn ? mapTileSize_.height / 2 : 0)};
}

Point LMTMXLayer::calculateLayerOffset(Point offset) const
{
    switch (layerOrientation_) {
    case LMTMXOrientationOrtho:
        // y is negated because tile rows count downward while the node's y grows upward.
        return {offset.x * mapTileSize_.width, -offset.y * mapTileSize_.height};
    case LMTMXOrientationIso:
        return {(offset.x - offset.y) * mapTileSize_.width / 2, (-offset.x - offset.y) * mapTileSize_.height / 2};
    case LMTMXOrientationHex:
        LMAssert(offset.x == 0 && offset.y == 0, "offset for hexagonal map not implemented yet");
        return PointZero;
    default:
        return PointZero;
    }
}

int64_t LMTMXLayer::vertexZForPos(Point pos) const
{
    // Without automatic vertex z every tile gets the single value from the layer property, 0 by
    // default.
    if (!useAutomaticVertexZ_)
        return vertexZvalue_;
    switch (layerOrientation_) {
    case LMTMXOrientationOrtho:
        // With height 10, row 3 gets −7 and row 9 gets −1, so lower rows are drawn nearer.
        return -static_cast<int64_t>(layerSize_.height - pos.y);
    case LMTMXOrientationIso:
        // On a 10×10 layer, (0, 0) gets −20 and (9, 9) gets −2, so tiles further down the diamond
        // come nearer.
        return -(static_cast<int64_t>(layerSize_.width + layerSize_.height) - static_cast<int64_t>(pos.x + pos.y));
    case LMTMXOrientationHex:
        LMAssert(false, "TMX Hexa zOrder not supported");
        return 0;
    default:
        LMAssert(false, "TMX invalid value");
        return 0;
    }
}
