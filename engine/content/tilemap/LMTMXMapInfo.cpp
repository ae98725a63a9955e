#include "content/tilemap/LMTMXMapInfo.h"

#include "Log.h"
#include "files/LMFileUtils.h"
#include "files/ZipUtils.h"
#include "files/base64.h"

#include "foundation/Bundle.h"
#include "foundation/FileSystem.h"

#include <expat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file is read straight into the XML parser's own buffer, in one piece as long as the file
// (and one byte, to see its end): the parser scans an unfinished token again with every piece,
// which many pieces would make quadratic in a long comment or text. A file that grows meanwhile
// goes on in pieces of this length, each twice the one before.
constexpr size_t kXMLMorePieceLength = size_t{1} << 20;

// The attribute's text, or null when the element has none.
const char* attribute(const char** attributes, const char* name)
{
    for (const char** pair = attributes; pair[0]; pair += 2) {
        if (std::strcmp(pair[0], name) == 0)
            return pair[1];
    }
    return nullptr;
}

std::string stringAttribute(const char** attributes, const char* name)
{
    const char* value = attribute(attributes, name);
    return value ? value : "";
}

int32_t clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, double{INT_MIN}, double{INT_MAX}));
}

// The text's integer value (numeric prefix, saturated); 0 when the attribute is missing.
int32_t intAttribute(const char** attributes, const char* name)
{
    const char* value = attribute(attributes, name);
    return value ? clampToInt(static_cast<double>(PropertyValue(value).integerValue())) : 0;
}

double floatAttribute(const char** attributes, const char* name)
{
    const char* value = attribute(attributes, name);
    return value ? PropertyValue(value).doubleValue() : 0;
}

std::string directoryOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

// Both paths lexically normal; an empty root stands for the folder relative paths start from.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    const std::filesystem::path relative = root.empty() ? path : path.lexically_relative(root);
    return !relative.empty() && relative.is_relative() && *relative.begin() != "..";
}

// Tile data is little-endian in the file.
void gidsFromLittleEndian(uint32_t* gids, size_t count)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < count; ++i)
            gids[i] = __builtin_bswap32(gids[i]);
    }
}

size_t nextPieceLength(size_t length)
{
    return std::min(std::max(length * 2, kXMLMorePieceLength), kLMTMXMaxFileLength);
}

ssize_t readPiece(int fd, void* piece, size_t length)
{
    ssize_t count = 0;
    do
        count = ::read(fd, piece, length);
    while (count < 0 && errno == EINTR);
    return count;
}

// Feeds the file to the parser a piece at a time, counting what it reads off `bytesLeft` before
// the parser sees it (files the parser reads meanwhile count theirs too). Answers the bytes the
// file held; nothing, with the reason, when it cannot be read, holds more than `bytesLeft` bytes
// (the reason is then `tooLarge`) or is not well-formed XML (or the parser was stopped).
std::optional<size_t> feedXML(XML_Parser parser, int fd, size_t& bytesLeft, const std::string& tooLarge,
                              std::string& why)
{
    struct stat info {};
    const size_t fileLength = ::fstat(fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    if (fileLength > bytesLeft) {
        why = tooLarge;
        return std::nullopt;
    }
    size_t total = 0;
    for (size_t length = fileLength + 1;; length = nextPieceLength(length)) {
        void* piece = XML_GetBuffer(parser, static_cast<int>(length));
        if (!piece) {
            why = "not enough memory";
            return std::nullopt;
        }
        const ssize_t count = readPiece(fd, piece, length);
        if (count < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (static_cast<size_t>(count) > bytesLeft) {
            why = tooLarge;
            return std::nullopt;
        }
        bytesLeft -= static_cast<size_t>(count);
        total += static_cast<size_t>(count);
        if (XML_ParseBuffer(parser, static_cast<int>(count), count == 0) != XML_STATUS_OK) {
            why = lmFormat("%s at line %lu", XML_ErrorString(XML_GetErrorCode(parser)),
                           static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
            return std::nullopt;
        }
        if (count == 0)
            return total;
    }
}

// Parser events kept one after another: 'S', the element's name, and each attribute's name and
// value; 'E' and the name; 'T' and the text. Every string ends in a zero byte (XML holds none),
// and an empty string follows the last attribute (an attribute's name is never empty).
void recordStart(std::string& events, const char* name, const char** attributes)
{
    events += 'S';
    events.append(name).push_back('\0');
    for (const char** text = attributes; *text; ++text)
        events.append(*text).push_back('\0');
    events.push_back('\0');
}

void recordEnd(std::string& events, const char* name)
{
    events += 'E';
    events.append(name).push_back('\0');
}

void recordText(std::string& events, const char* text, size_t length)
{
    events += 'T';
    events.append(text, length).push_back('\0');
}

void XMLCALL onStartElement(void* info, const XML_Char* name, const XML_Char** attributes);
void XMLCALL onEndElement(void* info, const XML_Char* name);
void XMLCALL onCharacters(void* info, const XML_Char* text, int length);

} // namespace

// Lets the expat handlers above reach the private element handlers.
struct LMTMXParserHandlers {
    static void start(LMTMXMapInfo& info, const char* name, const char** attributes)
    {
        if (info.failed_)
            return;
        if (info.recording_)
            recordStart(*info.recording_, name, attributes);
        info.startElement(name, attributes);
    }
    static void end(LMTMXMapInfo& info, const char* name)
    {
        if (info.failed_)
            return;
        if (info.recording_)
            recordEnd(*info.recording_, name);
        info.endElement(name);
    }
    static void text(LMTMXMapInfo& info, const char* text, int length)
    {
        if (info.failed_)
            return;
        if (info.recording_)
            recordText(*info.recording_, text, static_cast<size_t>(length));
        info.characters(text, static_cast<size_t>(length));
    }
};

namespace {

void XMLCALL onStartElement(void* info, const XML_Char* name, const XML_Char** attributes)
{
    LMTMXParserHandlers::start(*static_cast<LMTMXMapInfo*>(info), name, attributes);
}

void XMLCALL onEndElement(void* info, const XML_Char* name)
{
    LMTMXParserHandlers::end(*static_cast<LMTMXMapInfo*>(info), name);
}

void XMLCALL onCharacters(void* info, const XML_Char* text, int length)
{
    LMTMXParserHandlers::text(*static_cast<LMTMXMapInfo*>(info), text, length);
}

} // namespace

LMRef<LMTMXMapInfo> LMTMXMapInfo::formatWithTMXFile(const std::string& tmxFile)
{
    return lmInit(new LMTMXMapInfo, [&](LMTMXMapInfo& info) { return info.initWithTMXFile(tmxFile); });
}

bool LMTMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    layers_.reserve(4);
    tilesets_.reserve(4);
    objectGroups_.reserve(4);
    filename_ = tmxFile;
    const bool parsed = parseXMLFile(filename_);
    externalTilesets_.clear();
    return parsed;
}

bool LMTMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    size_t bytesLeft = kLMTMXMaxFileLength;
    return parseFile(LMFileUtils::fullPathFromRelativePath(xmlFilename), bytesLeft,
                     lmFormat("larger than %zu bytes", kLMTMXMaxFileLength))
        .has_value();
}

std::optional<size_t> LMTMXMapInfo::parseFile(const std::string& path, size_t& bytesLeft, const std::string& tooLarge)
{
    const auto refuse = [&](const std::string& why) {
        failFile(path, why);
        return std::nullopt;
    };
    std::string why;
    // A FIFO or device is refused at once, never waited on.
    const int fd = openFileForReading(path, &why);
    if (fd < 0)
        return refuse(why);
    // No namespace processing, and no external entities or DTDs are ever loaded.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        ::close(fd);
        return refuse("not enough memory");
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    void* outerParser = std::exchange(activeParser_, parser);
    std::string outerFile = std::exchange(fileBeingRead_, path);
    const std::optional<size_t> length = feedXML(parser, fd, bytesLeft, tooLarge, why);
    fileBeingRead_ = std::move(outerFile);
    activeParser_ = outerParser;
    XML_ParserFree(parser);
    ::close(fd);

    // A failed external tileset also stops the file that named it.
    if (!length && !failed_)
        return refuse(why);
    if (failed_ && activeParser_)
        XML_StopParser(static_cast<XML_Parser>(activeParser_), XML_FALSE);
    if (failed_)
        return std::nullopt;
    return length;
}

void LMTMXMapInfo::fail(const std::string& why)
{
    failFile(fileBeingRead_, why);
}

void LMTMXMapInfo::failFile(const std::string& path, const std::string& why)
{
    lmLog("Error parsing file: %s: %s.", lmLoggablePath(path).c_str(), why.c_str());
    failed_ = true;
    if (activeParser_)
        XML_StopParser(static_cast<XML_Parser>(activeParser_), XML_FALSE);
}

void LMTMXMapInfo::startElement(const std::string& name, Attributes attributes)
{
    if (name == "map")
        startMap(attributes);
    else if (name == "tileset")
        startTileset(attributes);
    else if (name == "tile")
        startTile(attributes);
    else if (name == "layer")
        startLayer(attributes);
    else if (name == "objectgroup")
        startObjectGroup(attributes);
    else if (name == "image")
        startImage(attributes);
    else if (name == "data")
        startData(attributes);
    else if (name == "object")
        startObject(attributes);
    else if (name == "property")
        startProperty(attributes);
}

void LMTMXMapInfo::endElement(const std::string& name)
{
    if (name == "data" && (layerAttribs & TMXLayerAttribBase64))
        endData();
    else if (name == "map" || name == "layer" || name == "objectgroup" || name == "object")
        parentElement = TMXPropertyNone;
}

void LMTMXMapInfo::characters(const char* text, size_t length)
{
    if (storingCharacters)
        currentString.append(text, length);
}

void LMTMXMapInfo::startMap(Attributes attributes)
{
    const std::string orientation = stringAttribute(attributes, "orientation");
    if (orientation == "orthogonal")
        orientation_ = LMTMXOrientationOrtho;
    else if (orientation == "isometric")
        orientation_ = LMTMXOrientationIso;
    else if (orientation == "hexagonal")
        orientation_ = LMTMXOrientationHex;
    mapSize_ = SizeMake(intAttribute(attributes, "width"), intAttribute(attributes, "height"));
    tileSize_ = SizeMake(intAttribute(attributes, "tilewidth"), intAttribute(attributes, "tileheight"));
    parentElement = TMXPropertyMap;
}

void LMTMXMapInfo::startTileset(Attributes attributes)
{
    if (const char* source = attribute(attributes, "source")) {
        readExternalTileset(source, static_cast<uint32_t>(intAttribute(attributes, "firstgid")));
        return;
    }
    if (!hasRoom(tilesets_.size(), kLMTMXMaxTilesets, "tilesets"))
        return;
    LMRef<LMTMXTilesetInfo> tileset = LMTMXTilesetInfo::tilesetInfo();
    tileset->setName(stringAttribute(attributes, "name"));
    // An external tileset file carries no first GID of its own: the map's reference gives it.
    const bool ownFirstGid = attribute(attributes, "firstgid") != nullptr;
    tileset->setFirstGid(ownFirstGid || !externalFirstGid_ ? static_cast<uint32_t>(intAttribute(attributes, "firstgid"))
                                                           : *externalFirstGid_);
    tileset->setSpacing(static_cast<uint32_t>(intAttribute(attributes, "spacing")));
    tileset->setMargin(static_cast<uint32_t>(intAttribute(attributes, "margin")));
    tileset->setTileSize(SizeMake(intAttribute(attributes, "tilewidth"), intAttribute(attributes, "tileheight")));
    tilesets_.push_back(std::move(tileset));
}

// A tileset file is held to the file cap through the bytes all of them may take.
static_assert(kLMTMXMaxExternalTilesetBytes <= kLMTMXMaxFileLength);

void LMTMXMapInfo::readExternalTileset(const std::string& source, uint32_t firstGid)
{
    const std::optional<std::string> pathInBundle = pathBesideMap(source);
    if (!pathInBundle)
        return;
    if (nesting_ >= kLMTMXMaxNesting) {
        fail(lmFormat("TMX: external tileset %s nested too deeply", lmLoggablePath(source).c_str()));
        return;
    }
    if (++externalTilesetReferences_ > kLMTMXMaxExternalTilesets) {
        fail("TMX: too many external tilesets");
        return;
    }
    const std::optional<uint32_t> outerFirstGid = std::exchange(externalFirstGid_, firstGid);
    std::string* outerRecording = recording_;
    ++nesting_;
    takeTilesetFile(LMFileUtils::fullPathFromRelativePath(*pathInBundle));
    --nesting_;
    recording_ = outerRecording;
    externalFirstGid_ = outerFirstGid;
}

// The file is read the first time the map names it, and what the parser hands over recorded;
// each later reference replays that under its own first GID, counting the file's bytes again.
void LMTMXMapInfo::takeTilesetFile(const std::string& path)
{
    const std::string tooLarge =
        lmFormat("larger than the %zu bytes its map's tilesets may still take", tilesetBytesLeft_);
    const auto known = externalTilesets_.find(path);
    if (known == externalTilesets_.end()) {
        RecordedTileset recorded;
        recording_ = &recorded.events;
        if (const std::optional<size_t> length = parseFile(path, tilesetBytesLeft_, tooLarge)) {
            recorded.fileLength = *length;
            externalTilesets_.emplace(path, std::move(recorded));
        }
        return;
    }
    if (known->second.fileLength > tilesetBytesLeft_) {
        failFile(path, tooLarge);
        return;
    }
    tilesetBytesLeft_ -= known->second.fileLength;
    recording_ = nullptr;
    std::string outerFile = std::exchange(fileBeingRead_, path);
    replay(known->second.events);
    fileBeingRead_ = std::move(outerFile);
}

void LMTMXMapInfo::replay(const std::string& events)
{
    const auto next = [&](size_t& at) {
        const char* text = events.data() + at;
        at += std::strlen(text) + 1;
        return text;
    };
    std::vector<const char*> attributes;
    for (size_t at = 0; at < events.size() && !failed_;) {
        const char kind = events[at++];
        const char* text = next(at);
        if (kind == 'E') {
            LMTMXParserHandlers::end(*this, text);
        } else if (kind == 'T') {
            LMTMXParserHandlers::text(*this, text, static_cast<int>(std::strlen(text)));
        } else {
            attributes.clear();
            while (events[at] != '\0') {
                attributes.push_back(next(at));
                attributes.push_back(next(at));
            }
            ++at;
            attributes.push_back(nullptr);
            LMTMXParserHandlers::start(*this, text, attributes.data());
        }
    }
}

void LMTMXMapInfo::startTile(Attributes attributes)
{
    if (tilesets_.empty()) {
        fail("TMX: tile outside a tileset");
        return;
    }
    if (!hasRoom(propertyCount_++, kLMTMXMaxProperties, "properties"))
        return;
    parentGID_ = tilesets_.back()->firstGid() + static_cast<uint32_t>(intAttribute(attributes, "id"));
    tileProperties_[parentGID_] = PropertyValue::Dictionary();
    parentElement = TMXPropertyTile;
}

// Checked as each layer starts, data or not: its node allocates for its size either way.
bool LMTMXMapInfo::countLayer(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) {
        fail(lmFormat("TMX: layer size %dx%d out of range", width, height));
        return false;
    }
    const uint64_t tiles = uint64_t(width) * uint64_t(height);
    if (tiles > kLMTileMapMaxTiles - mapTiles_) {
        fail(lmFormat("TMX: layer size %dx%d out of range: a map holds at most %llu tiles", width, height,
                      static_cast<unsigned long long>(kLMTileMapMaxTiles)));
        return false;
    }
    if (!hasRoom(layers_.size(), kLMTMXMaxLayers, "layers"))
        return false;
    mapTiles_ += tiles;
    return true;
}

bool LMTMXMapInfo::hasRoom(size_t held, size_t limit, const char* what)
{
    if (held < limit)
        return true;
    fail(lmFormat("TMX: a map holds at most %zu %s", limit, what));
    return false;
}

void LMTMXMapInfo::startLayer(Attributes attributes)
{
    const int32_t width = intAttribute(attributes, "width");
    const int32_t height = intAttribute(attributes, "height");
    if (!countLayer(width, height))
        return;
    LMRef<LMTMXLayerInfo> layer = LMTMXLayerInfo::layerInfo();
    layer->setName(stringAttribute(attributes, "name"));
    layer->setLayerSize(SizeMake(width, height));
    const char* visible = attribute(attributes, "visible");
    layer->setVisible(!visible || std::strcmp(visible, "0") != 0);
    if (attribute(attributes, "opacity")) {
        const double opacity = 255 * floatAttribute(attributes, "opacity");
        layer->setOpacity(static_cast<uint8_t>(std::clamp(clampToInt(opacity), 0, 255)));
    }
    layer->setOffset(PointMake(intAttribute(attributes, "x"), intAttribute(attributes, "y")));
    layers_.push_back(std::move(layer));
    parentElement = TMXPropertyLayer;
}

void LMTMXMapInfo::startObjectGroup(Attributes attributes)
{
    if (!hasRoom(objectGroups_.size(), kLMTMXMaxObjectGroups, "object groups"))
        return;
    LMRef<LMTMXObjectGroup> group = LMTMXObjectGroup::objectGroup();
    group->setGroupName(stringAttribute(attributes, "name"));
    group->setPositionOffset(PointMake(intAttribute(attributes, "x") * tileSize_.width,
                                       intAttribute(attributes, "y") * tileSize_.height));
    objectGroups_.push_back(std::move(group));
    parentElement = TMXPropertyObjectGroup;
}

void LMTMXMapInfo::startImage(Attributes attributes)
{
    if (tilesets_.empty()) {
        fail("TMX: image outside a tileset");
        return;
    }
    // Image paths are taken beside the map, also inside external tilesets.
    if (std::optional<std::string> path = pathBesideMap(stringAttribute(attributes, "source")))
        tilesets_.back()->setSourceImage(*path);
}

void LMTMXMapInfo::startData(Attributes attributes)
{
    const std::string encoding = stringAttribute(attributes, "encoding");
    const char* compression = attribute(attributes, "compression");
    if (encoding != "base64") {
        fail("TMX tile map: Only base64 and/or gzip/zlib maps are supported");
        return;
    }
    layerAttribs = TMXLayerAttribBase64;
    if (compression && std::strcmp(compression, "gzip") == 0)
        layerAttribs |= TMXLayerAttribGzip;
    else if (compression && std::strcmp(compression, "zlib") == 0)
        layerAttribs |= TMXLayerAttribZlib;
    else if (compression) {
        fail("TMX: unsupported compression method");
        return;
    }
    storingCharacters = true;
    currentString.clear();
}

void LMTMXMapInfo::startObject(Attributes attributes)
{
    if (objectGroups_.empty()) {
        fail("TMX: object outside an object group");
        return;
    }
    if (!hasRoom(objectCount_++, kLMTMXMaxObjects, "objects"))
        return;
    LMTMXObjectGroup& group = *objectGroups_.back();
    PropertyValue::Dictionary object;
    for (const char* key : {"name", "type", "width", "height"}) {
        if (const char* value = attribute(attributes, key))
            object[key] = value;
    }
    const Point offset = group.positionOffset();
    object["x"] = clampToInt(offset.x + intAttribute(attributes, "x"));
    // Turns the y axis upwards: the file counts from the top of the map.
    const double top = clampToInt(offset.y + intAttribute(attributes, "y"));
    object["y"] = clampToInt(mapSize_.height * tileSize_.height - top - intAttribute(attributes, "height"));
    group.objects().push_back(std::move(object));
    parentElement = TMXPropertyObject;
}

void LMTMXMapInfo::startProperty(Attributes attributes)
{
    const char* name = attribute(attributes, "name");
    if (!name || !hasRoom(propertyCount_++, kLMTMXMaxProperties, "properties"))
        return;
    const PropertyValue value(stringAttribute(attributes, "value"));
    switch (parentElement) {
    case TMXPropertyMap:
        properties_[name] = value;
        break;
    case TMXPropertyLayer:
        layers_.back()->properties()[name] = value;
        break;
    case TMXPropertyObjectGroup:
        objectGroups_.back()->properties()[name] = value;
        break;
    case TMXPropertyObject:
        objectGroups_.back()->objects().back()[name] = value;
        break;
    case TMXPropertyTile:
        tileProperties_[parentGID_][name] = value;
        break;
    default:
        break;
    }
}

void LMTMXMapInfo::endData()
{
    const int32_t attribs = std::exchange(layerAttribs, TMXLayerAttribNone);
    storingCharacters = false;
    const std::string text = std::move(currentString);
    currentString.clear();
    if (layers_.empty()) {
        fail("TMX: tile data outside a layer");
        return;
    }
    LMTMXLayerInfo& layer = *layers_.back();
    // Within range: checked where the layer started.
    const Size size = layer.layerSize();
    const size_t tileCount = static_cast<size_t>(size.width * size.height);
    const size_t expectedLength = tileCount * sizeof(uint32_t);

    unsigned char* bytes = nullptr;
    size_t length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &bytes);
    if (bytes && (attribs & (TMXLayerAttribGzip | TMXLayerAttribZlib))) {
        unsigned char* inflated = nullptr;
        // Never more than the layer holds: a bomb stops one byte past it.
        length = lmInflateMemoryWithHint(bytes, length, &inflated, expectedLength, expectedLength);
        std::free(bytes);
        bytes = inflated;
    }
    // Every layer must hold exactly one GID per cell, or readers of the array run past its end.
    if (length != expectedLength) {
        std::free(bytes);
        fail("LMTMXXMLParser: Hint failed!");
        return;
    }
    if (tileCount == 0) {
        std::free(bytes);
        return;
    }
    uint32_t* gids = reinterpret_cast<uint32_t*>(bytes);
    gidsFromLittleEndian(gids, tileCount);
    layer.setTiles(gids);
}

std::optional<std::string> LMTMXMapInfo::pathBesideMap(const std::string& relativePath)
{
    const std::filesystem::path relative(relativePath);
    const std::filesystem::path path = (std::filesystem::path(directoryOf(filename_)) / relative).lexically_normal();
    if (relative.empty() || relative.is_absolute() || !isInside(path, mapBundleRoot())) {
        fail(lmFormat("TMX: file name \"%s\" leads outside the map's bundle", lmLoggablePath(relativePath).c_str()));
        return std::nullopt;
    }
    return path.string();
}

std::filesystem::path LMTMXMapInfo::mapBundleRoot() const
{
    const std::filesystem::path map = std::filesystem::path(filename_).lexically_normal();
    // A relative map name is looked up in the bundle: relative paths start at its root.
    if (map.is_relative())
        return {};
    const std::filesystem::path bundle = std::filesystem::path(Bundle::mainBundle().resourcePath()).lexically_normal();
    return isInside(map, bundle) ? bundle : map.parent_path();
}
