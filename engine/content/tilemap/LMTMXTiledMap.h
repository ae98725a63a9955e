#pragma once
// The node a host makes from a TMX file: one LMTMXLayer child per visible layer (z and tag
// counting the visible layers from 0), and the map's object groups and properties.

#include "content/tilemap/LMTMXLayer.h"
#include "content/tilemap/LMTMXMapInfo.h"
#include "content/tilemap/LMTMXObjectGroup.h"
#include "nodes/LMNode.h"

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <string>
#include <vector>

class LMTMXTiledMap : public LMNode {
public:
    // Null, with the reason logged, for a file that cannot be read as a map, holds no tileset or
    // has a layer that cannot be drawn (see LMTMXLayer).
    static LMRef<LMTMXTiledMap> tiledMapWithTMXFile(const std::string& tmxFile);
    virtual bool initWithTMXFile(const std::string& tmxFile);

    // The first layer child of that name, or null.
    LMTMXLayer* layerNamed(const std::string& name) const;
    // The first object group of that name, or null.
    LMTMXObjectGroup* objectGroupNamed(const std::string& name) const;
    const PropertyValue* propertyNamed(const std::string& name) const;
    // The properties of the tile with that GID, or null.
    const PropertyValue::Dictionary* propertiesForGID(uint32_t gid) const;

    Size mapSize() const { return mapSize_; }
    Size tileSize() const { return tileSize_; }
    int32_t mapOrientation() const { return mapOrientation_; }
    const std::vector<LMRef<LMTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    void setObjectGroups(std::vector<LMRef<LMTMXObjectGroup>> groups) { objectGroups_ = std::move(groups); }
    const PropertyValue::Dictionary& properties() const { return properties_; }
    void setProperties(PropertyValue::Dictionary properties) { properties_ = std::move(properties); }

    // The layer node of a layer info, with its tiles set up.
    LMRef<LMTMXLayer> parseLayer(LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo);
    // The last tileset whose first GID some cell of the layer reaches; null for an empty layer.
    LMTMXTilesetInfo* tilesetForLayer(LMTMXLayerInfo* layerInfo, LMTMXMapInfo* mapInfo) const;

protected:
    LMTMXTiledMap() = default;

private:
    Size mapSize_;
    Size tileSize_;
    int32_t mapOrientation_ = LMTMXOrientationOrtho;
    std::vector<LMRef<LMTMXObjectGroup>> objectGroups_;
    PropertyValue::Dictionary properties_;
    LMTMXMapInfo::TileProperties tileProperties_;
};
