#pragma once
// One layer of a tile map as read from the file: its size, look and decoded GID array.

#include "Geometry.h"
#include "LMObject.h"
#include "foundation/PropertyValue.h"

#include <cstdint>
#include <string>

class LMTMXLayerInfo : public LMObject {
public:
    static LMRef<LMTMXLayerInfo> layerInfo();
    virtual bool init() { return true; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // In tiles.
    Size layerSize() const { return layerSize_; }
    void setLayerSize(Size size) { layerSize_ = size; }
    // width x height GIDs, row-major with the top row first; null when the layer has no data.
    uint32_t* tiles() const { return tiles_; }
    // Takes a malloc'd array; a previously owned array is freed.
    void setTiles(uint32_t* tiles);
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    // While set, the info frees the GID array; a layer node that takes the array over clears it.
    bool ownTiles() const { return ownTiles_; }
    void setOwnTiles(bool own) { ownTiles_ = own; }
    uint32_t minGID() const { return minGID_; }
    void setMinGID(uint32_t gid) { minGID_ = gid; }
    uint32_t maxGID() const { return maxGID_; }
    void setMaxGID(uint32_t gid) { maxGID_ = gid; }
    const PropertyValue::Dictionary& properties() const { return properties_; }
    PropertyValue::Dictionary& properties() { return properties_; }
    void setProperties(PropertyValue::Dictionary properties) { properties_ = std::move(properties); }
    // In tiles.
    Point offset() const { return offset_; }
    void setOffset(Point offset) { offset_ = offset; }

protected:
    LMTMXLayerInfo() = default;
    ~LMTMXLayerInfo() override;

private:
    std::string name_;
    Size layerSize_;
    uint32_t* tiles_ = nullptr;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool ownTiles_ = true;
    uint32_t minGID_ = 100000;
    uint32_t maxGID_ = 0;
    PropertyValue::Dictionary properties_;
    Point offset_;
};
