#pragma once
// Reads one TMX tile-map file (XML) into plain descriptions: tilesets, layers with their decoded
// GID arrays, object groups, and the map, layer, group, object and tile properties.
//
// File names inside a map are taken relative to the map's folder and may reach anywhere in the
// bundle that holds the map, but not out of it (a map outside the bundle: not out of its own
// folder).
//
// Bad input (malformed XML, an unsupported encoding or compression, a negative layer size, more
// than kLMTileMapMaxTiles tiles or more layers, tilesets, object groups, objects, properties or
// tileset bytes than the caps below, layer data that does not hold exactly
// width x height GIDs, paths that leave the map's bundle) makes the factory answer null after
// logging the reason; nothing is allocated from sizes the file claims before they are checked.
// Layer sizes are checked as each layer starts.

#include "Geometry.h"
#include "LMObject.h"
#include "content/tilemap/LMTMXLayerInfo.h"
#include "content/tilemap/LMTMXObjectGroup.h"
#include "content/tilemap/LMTMXTilesetInfo.h"
#include "content/tilemap/LMTileMapLimits.h"
#include "foundation/PropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum : int32_t {
    LMTMXOrientationOrtho = 0,
    LMTMXOrientationHex = 1,
    LMTMXOrientationIso = 2,
};

// The element whose children are being read, for routing "property" elements.
enum : int32_t {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4,
    TMXPropertyTile = 5,
};

// Flags of the layer data being read.
enum : int32_t {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

// A layer node costs some kilobytes however few tiles it has, so a map of many small or empty
// layers is refused as well as one of too many tiles.
inline constexpr size_t kLMTMXMaxLayers = 1024;
// Tilesets, object groups, objects and properties are held as they are read, a few hundred bytes
// each (a group or a tileset nearly a kilobyte), so each kind is capped well above what a map
// made by hand holds: at the caps they take a few MiB and are read in a small fraction of a
// second, while millions of empty elements would take gigabytes.
inline constexpr size_t kLMTMXMaxTilesets = 1024;
inline constexpr size_t kLMTMXMaxObjectGroups = 1024;
inline constexpr size_t kLMTMXMaxObjects = size_t{1} << 14;
// Property elements and tile elements (each tile's properties are one more dictionary).
inline constexpr size_t kLMTMXMaxProperties = size_t{1} << 14;
// A map file or external tileset of more bytes is refused unread. The tiles of the largest map
// take 1.4 MiB as plain base64, and as many objects, properties, tilesets and layers as a map
// holds, with names and values of a hundred bytes, some 5 MiB more: this leaves room for longer
// texts, and the parser still scans the file, whatever it holds, in a quarter of a second.
inline constexpr size_t kLMTMXMaxFileLength = size_t{16} << 20;
// External tilesets may name further external tilesets only this deep (a file naming itself
// would otherwise recurse for ever).
inline constexpr int kLMTMXMaxNesting = 4;
// At most this many references to external tileset files are followed for one map.
inline constexpr int kLMTMXMaxExternalTilesets = 64;
// The bytes of external tileset files one map may take in, all its references together: a file
// is read once per map, but each reference to it counts its bytes again, as it takes in what the
// file describes again. As many bytes as one map file may hold: all the tilesets, tiles,
// properties and objects the caps above let a map hold, with texts of a hundred bytes, take
// some 6 MiB.
inline constexpr size_t kLMTMXMaxExternalTilesetBytes = kLMTMXMaxFileLength;

class LMTMXMapInfo : public LMObject {
    friend struct LMTMXParserHandlers;

public:
    using TileProperties = std::map<uint32_t, PropertyValue::Dictionary>;

    // Parses the file; null when it cannot be read as a tile map.
    static LMRef<LMTMXMapInfo> formatWithTMXFile(const std::string& tmxFile);
    virtual bool initWithTMXFile(const std::string& tmxFile);

    const std::string& filename() const { return filename_; }
    void setFilename(std::string filename) { filename_ = std::move(filename); }
    int32_t orientation() const { return orientation_; }
    void setOrientation(int32_t orientation) { orientation_ = orientation; }
    // In tiles.
    Size mapSize() const { return mapSize_; }
    void setMapSize(Size size) { mapSize_ = size; }
    // In pixels.
    Size tileSize() const { return tileSize_; }
    void setTileSize(Size size) { tileSize_ = size; }
    const std::vector<LMRef<LMTMXLayerInfo>>& layers() const { return layers_; }
    void setLayers(std::vector<LMRef<LMTMXLayerInfo>> layers) { layers_ = std::move(layers); }
    const std::vector<LMRef<LMTMXTilesetInfo>>& tilesets() const { return tilesets_; }
    void setTilesets(std::vector<LMRef<LMTMXTilesetInfo>> tilesets) { tilesets_ = std::move(tilesets); }
    const std::vector<LMRef<LMTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    void setObjectGroups(std::vector<LMRef<LMTMXObjectGroup>> groups) { objectGroups_ = std::move(groups); }
    const PropertyValue::Dictionary& properties() const { return properties_; }
    void setProperties(PropertyValue::Dictionary properties) { properties_ = std::move(properties); }
    // GID -> that tile's properties.
    const TileProperties& tileProperties() const { return tileProperties_; }
    void setTileProperties(TileProperties properties) { tileProperties_ = std::move(properties); }

    // Parses the map's XML file into this info, reading the external tilesets it names.
    [[nodiscard]] bool parseXMLFile(const std::string& xmlFilename);

protected:
    LMTMXMapInfo() { currentString.reserve(1024); }

private:
    using Attributes = const char**;

    void startElement(const std::string& name, Attributes attributes);
    void endElement(const std::string& name);
    void characters(const char* text, size_t length);
    // Fails naming the file whose elements are being read, and why it is refused.
    void fail(const std::string& why);
    // Fails with the file's name and why it could not be taken.
    void failFile(const std::string& path, const std::string& why);

    void startMap(Attributes attributes);
    void startTileset(Attributes attributes);
    void readExternalTileset(const std::string& source, uint32_t firstGid);
    void takeTilesetFile(const std::string& path);
    // Hands recorded events to the element handlers, as parsing their file did.
    void replay(const std::string& events);
    // Parses one resolved file, counting the bytes it reads off `bytesLeft` and refusing it, with
    // `tooLarge` as the reason, when it holds more; answers the bytes the file held (files it
    // names count their own), or nothing having failed.
    std::optional<size_t> parseFile(const std::string& path, size_t& bytesLeft, const std::string& tooLarge);
    void startTile(Attributes attributes);
    void startLayer(Attributes attributes);
    // Counts a layer of this size against the map's limits; false, having failed, past them.
    bool countLayer(int32_t width, int32_t height);
    // Whether a map already holding `held` elements of a kind may hold one more; false, having
    // failed, at the limit.
    bool hasRoom(size_t held, size_t limit, const char* what);
    void startObjectGroup(Attributes attributes);
    void startImage(Attributes attributes);
    void startData(Attributes attributes);
    void startObject(Attributes attributes);
    void startProperty(Attributes attributes);
    void endData();
    std::optional<std::string> pathBesideMap(const std::string& relativePath);
    std::filesystem::path mapBundleRoot() const;

    std::string currentString;
    bool storingCharacters = false;
    int32_t layerAttribs = TMXLayerAttribNone;
    int32_t parentElement = TMXPropertyNone;
    uint32_t parentGID_ = 0;
    std::string filename_;
    int32_t orientation_ = LMTMXOrientationOrtho;
    Size mapSize_;
    Size tileSize_;
    std::vector<LMRef<LMTMXLayerInfo>> layers_;
    std::vector<LMRef<LMTMXTilesetInfo>> tilesets_;
    std::vector<LMRef<LMTMXObjectGroup>> objectGroups_;
    PropertyValue::Dictionary properties_;
    TileProperties tileProperties_;

    // The running parser (an opaque expat handle), so a handler can stop it.
    void* activeParser_ = nullptr;
    // The file whose elements the handlers are given, read or replayed.
    std::string fileBeingRead_;
    bool failed_ = false;
    // Tiles of the layers read so far, and the elements counted against the caps above.
    uint64_t mapTiles_ = 0;
    size_t objectCount_ = 0;
    size_t propertyCount_ = 0;
    int nesting_ = 0;
    int externalTilesetReferences_ = 0;
    size_t tilesetBytesLeft_ = kLMTMXMaxExternalTilesetBytes;
    // An external tileset file as the parser handed it to the element handlers, kept while the
    // map is read, so that naming it again replays it instead of reading it again.
    struct RecordedTileset {
        size_t fileLength = 0;
        std::string events;
    };
    std::map<std::string, RecordedTileset> externalTilesets_;
    // Where the events of the external tileset file being read go; null for the map's own.
    std::string* recording_ = nullptr;
    // The first GID the map gives an external tileset whose own file names none.
    std::optional<uint32_t> externalFirstGid_;
};
