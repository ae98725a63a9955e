#pragma once
// One tileset of a tile map: the tiles cut from one picture, and where each GID lies in it.

#include "Geometry.h"
#include "LMObject.h"

#include <cstdint>
#include <string>

class LMTMXTilesetInfo : public LMObject {
public:
    static LMRef<LMTMXTilesetInfo> tilesetInfo() { return LMRef<LMTMXTilesetInfo>::adopt(new LMTMXTilesetInfo); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    uint32_t firstGid() const { return firstGid_; }
    void setFirstGid(uint32_t gid) { firstGid_ = gid; }
    Size tileSize() const { return tileSize_; }
    void setTileSize(Size size) { tileSize_ = size; }
    uint32_t spacing() const { return spacing_; }
    void setSpacing(uint32_t spacing) { spacing_ = spacing; }
    uint32_t margin() const { return margin_; }
    void setMargin(uint32_t margin) { margin_ = margin; }
    const std::string& sourceImage() const { return sourceImage_; }
    void setSourceImage(std::string path) { sourceImage_ = std::move(path); }
    // Set by the layer that draws the tileset, from its texture.
    Size imageSize() const { return imageSize_; }
    void setImageSize(Size size) { imageSize_ = size; }

    // The tile's rectangle in pixels, rows counted from the top of the picture.
    Rect rectForGID(uint32_t gid) const;

protected:
    LMTMXTilesetInfo() = default;

private:
    std::string name_;
    uint32_t firstGid_ = 0;
    Size tileSize_;
    uint32_t spacing_ = 0;
    uint32_t margin_ = 0;
    std::string sourceImage_;
    Size imageSize_;
};
