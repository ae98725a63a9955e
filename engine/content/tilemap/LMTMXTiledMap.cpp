/*
 * Builds a map node from parsed TMX data. The parser's map info supplies the sizes, orientation,
 * object groups, properties and tile properties, which are copied onto the node. Each visible
 * layer info becomes an LMTMXLayer child, drawn from the tileset that tilesetForLayer picks for
 * it. Once the map is built, the lookups read only these copied fields and the children.
 */
#include "content/tilemap/LMTMXTiledMap.h"

#include "Log.h"

#include <algorithm>

LMRef<LMTMXTiledMap> LMTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile)
{
    return lmInit(new LMTMXTiledMap, [&](LMTMXTiledMap& map) { return map.initWithTMXFile(tmxFile); });
}

bool LMTMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    LMAssert(!tmxFile.empty(), "TMXTiledMap: tmx file should not bi nil");
    if (!LMNode::init())
        return false;
    // The size starts at zero and is set from the layers only after all of them have loaded.
    setContentSize({0, 0});
    // The parser has logged why it refused the file.
    LMRef<LMTMXMapInfo> mapInfo = LMTMXMapInfo::formatWithTMXFile(tmxFile);
    if (!mapInfo)
        return false;
    // A map with no tileset is refused before any layer is built, and is logged here because the
    // parser returned it.
    if (mapInfo->tilesets().empty()) {
        LUMARALOG("TMXTiledMap: %s has no tileset", lmLoggablePath(tmxFile).c_str());
        return false;
    }
    mapSize_ = mapInfo->mapSize();
    tileSize_ = mapInfo->tileSize();
    mapOrientation_ = mapInfo->orientation();
    objectGroups_ = mapInfo->objectGroups();
    properties_ = mapInfo->properties();
    tileProperties_ = mapInfo->tileProperties();

    // Only visible layers are counted, so hidden layers leave no gap in z order or tags: if only
    // layers 0 and 2 of a file are visible, they become children 0 and 1.
    int64_t visibleLayers = 0;
    Size size;
    for (const LMRef<LMTMXLayerInfo>& layerInfo : mapInfo->layers()) {
        if (!layerInfo->visible())
            continue;
        LMRef<LMTMXLayer> layer = parseLayer(layerInfo.get(), mapInfo.get());
        // If one layer cannot be built, the whole map fails; children already added stay on this
        // node.
        if (!layer)
            return false;
        addChild(layer.get(), visibleLayers, visibleLayers);
        ++visibleLayers;
        // Width and height are each the largest found among the layers, taken separately: layers
        // of 320x240 and 640x160 give 640x240.
        size.width = std::max(size.width, layer->contentSize().width);
        size.height = std::max(size.height, layer->contentSize().height);
    }
    setContentSize(size);
    return true;
}

LMRef<LMTMXLayer> LMTMXTiledMap::parseLayer(LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo)
{
    LMRef<LMTMXLayer> layer =
        LMTMXLayer::layerWithTilesetInfo(tilesetForLayer(layerInfo, mapInfo), layerInfo, mapInfo);
    if (layer)
        layer->setupTiles();
    return layer;
}

// Some cell reaches a tileset's first GID exactly when the layer's largest GID does.
LMTMXTilesetInfo* LMTMXTiledMap::tilesetForLayer(LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo) const
{
    const uint32_t* tiles = layerInfo->tiles();
    if (!tiles)
        return nullptr;
    // Cells are width times height, so a layer with zero width or height has no largest GID and
    // gets no tileset.
    const auto cells = static_cast<size_t>(layerInfo->layerSize().width * layerInfo->layerSize().height);
    const uint32_t largest = cells ? *std::max_element(tiles, tiles + cells) : 0;
    if (largest == 0)
        return nullptr;
    const std::vector<LMRef<LMTMXTilesetInfo>>& tilesets = mapInfo->tilesets();
    // Searching from the back picks the last tileset whose first GID is at most the largest GID.
    // With first GIDs 1, 65 and 129 and a largest GID of 70, the search passes 129 and stops at
    // 65.
    const auto found = std::find_if(tilesets.rbegin(), tilesets.rend(),
                                    [&](const LMRef<LMTMXTilesetInfo>& tileset) { return largest >= tileset->firstGid(); });
    return found == tilesets.rend() ? nullptr : found->get();
}

LMTMXLayer* LMTMXTiledMap::layerNamed(const std::string& name) const
{
    LMArray* kids = children();
    // children() may be null before any child is added; the cast skips children that are not
    // layers.
    for (uint64_t i = 0; kids && i < kids->count(); ++i) {
        auto* layer = dynamic_cast<LMTMXLayer*>(kids->objectAtIndex(i));
        if (layer && layer->layerName() == name)
            return layer;
    }
    return nullptr;
}

LMTMXObjectGroup* LMTMXTiledMap::objectGroupNamed(const std::string& name) const
{
    const auto found = std::find_if(objectGroups_.begin(), objectGroups_.end(),
                                    [&](const LMRef<LMTMXObjectGroup>& group) { return group->groupName() == name; });
    return found == objectGroups_.end() ? nullptr : found->get();
}

const PropertyValue* LMTMXTiledMap::propertyNamed(const std::string& name) const
{
    const auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

const PropertyValue::Dictionary* LMTMXTiledMap::propertiesForGID(uint32_t gid) const
{
    const auto found = tileProperties_.find(gid);
    return found == tileProperties_.end() ? nullptr : &found->second;
}
