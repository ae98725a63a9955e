#include "content/tilemap/LMTMXMapInfo.h"

#include "../../files/CompressionFixtures.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// GIDs 1, 2, 3, 4 as little-endian words, base64 text, as stored / zlib / gzip.
constexpr const char* kPlainGids = "AQAAAAIAAAADAAAABAAAAA==";
// These encode the same four GIDs as kPlainGids, compressed.
constexpr const char* kZlibGids = "eJxjZGBgYAJiZiBmAWIAAGAACw==";
constexpr const char* kGzipGids = "H4sIAAAAAAACA2NkYGBgAmJmIGYBYgDv1AWvEAAAAA==";
// Only the first three GIDs: 12 bytes where a 2 x 2 layer needs 16.
constexpr const char* kZlibThreeGids = "eJxjZGBgYAJiZiAGAAA0AAc=";
constexpr const char* kPlainThreeGids = "AQAAAAIAAAADAAAA";

// attributes go on <layer>, dataAttributes go on <data>, and text becomes the data's body, so
// whitespace or bad data can be injected as is.
std::string layer(const std::string& attributes, const std::string& dataAttributes, const std::string& text)
{
    return "<layer " + attributes + "><data " + dataAttributes + ">" + text + "</data></layer>";
}

// The map is 2 × 2 tiles of 32 pixels, which matches the data2x2 layers the bad-input cases use.
std::string map(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="32" tileheight="32">)" +
           body + "</map>";
}

class TMXMapInfoTest : public ::testing::Test {
protected:
    // maps/ is one level down, so a "../" name still lands inside the test's folder.
    void SetUp() override { std::filesystem::create_directories(directory_ / "maps"); }

    // Writes the file under maps/ and answers its absolute path.
    std::string write(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = directory_ / "maps" / name;
        // The temporary stream truncates any earlier file of this name and is closed at the end of
        // the statement, so the file is complete before it is parsed.
        std::ofstream(path) << content;
        return path.string();
    }

    // Every parse rewrites map.tmx, which is the file BadMap names by default.
    LMRef<LMTMXMapInfo> parse(const std::string& content) { return LMTMXMapInfo::formatWithTMXFile(write("map.tmx", content)); }

    // Not named after the process: a death test's child runs the test again as a process of its
    // own, and the folder it leaves behind would be found by a later child given the same id.
    TempFolder folder_;
    // directory_ is declared after folder_, so it is initialised from a folder that already
    // exists.
    const std::filesystem::path directory_ = folder_.path();
};

std::vector<uint32_t> gidsOf(const LMTMXLayerInfo& layer)
{
    // The GID count comes from the layer's size. A layer without tiles, such as an empty one,
    // gives an empty vector instead of a read through null.
    const size_t count = static_cast<size_t>(layer.layerSize().width * layer.layerSize().height);
    return layer.tiles() ? std::vector<uint32_t>(layer.tiles(), layer.tiles() + count) : std::vector<uint32_t>{};
}

TEST_F(TMXMapInfoTest, ReadsMapTilesetsAndProperties)
{
    LMRef<LMTMXMapInfo> info = parse(R"(<map orientation="isometric" width="10" height="10" tilewidth="32" tileheight="16">
  <properties><property name="level" value="3"/></properties>
  <tileset name="ground" firstgid="5" spacing="2" margin="1" tilewidth="32" tileheight="16">
    <image source="tiles.png" width="256" height="256"/>
    <tile id="3"><properties><property name="solid" value="yes"/></properties></tile>
  </tileset>
</map>)");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation(), LMTMXOrientationIso);
    EXPECT_EQ(info->mapSize(), SizeMake(10, 10));
    EXPECT_EQ(info->tileSize(), SizeMake(32, 16));
    EXPECT_EQ(info->properties().at("level"), PropertyValue("3"));

    ASSERT_EQ(info->tilesets().size(), 1u);
    const LMTMXTilesetInfo& tileset = *info->tilesets()[0];
    EXPECT_EQ(tileset.name(), "ground");
    EXPECT_EQ(tileset.firstGid(), 5u);
    EXPECT_EQ(tileset.spacing(), 2u);
    EXPECT_EQ(tileset.margin(), 1u);
    EXPECT_EQ(tileset.tileSize(), SizeMake(32, 16));
    EXPECT_EQ(tileset.sourceImage(), (directory_ / "maps" / "tiles.png").string());
    // Tile id 3 of a tileset starting at GID 5.
    ASSERT_EQ(info->tileProperties().count(8), 1u);
    EXPECT_EQ(info->tileProperties().at(8).at("solid"), PropertyValue("yes"));
}

TEST_F(TMXMapInfoTest, UnknownOrientationKeepsOrthogonal)
{
    // An orientation the parser does not know leaves the default, orthogonal.
    LMRef<LMTMXMapInfo> info = parse(R"(<map orientation="staggered" width="1" height="1"/>)");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation(), LMTMXOrientationOrtho);
}

TEST_F(TMXMapInfoTest, EachLayerDecodesByItsOwnEncoding)
{
    // Each layer declares its own encoding, and a plain layer comes after the compressed ones, so
    // a compression setting that carried over would break it. The zlib text is wrapped in a
    // newline and blanks, which must be skipped.
    LMRef<LMTMXMapInfo> info = parse(map(
        layer(R"(name="plain" width="2" height="2")", R"(encoding="base64")", kPlainGids) +
        layer(R"(name="gz" width="2" height="2" visible="0" opacity="0.5" x="3" y="4")",
              R"(encoding="base64" compression="gzip")", kGzipGids) +
        layer(R"(name="z" width="2" height="2" visible="1")", R"(encoding="base64" compression="zlib")",
              std::string("\n   ") + kZlibGids + "\n") +
        layer(R"(name="plain again" width="2" height="2")", R"(encoding="base64")", kPlainGids)));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->layers().size(), 4u);
    const std::vector<uint32_t> expected = {1, 2, 3, 4};
    for (const LMRef<LMTMXLayerInfo>& layerInfo : info->layers())
        EXPECT_EQ(gidsOf(*layerInfo), expected) << layerInfo->name();

    const LMTMXLayerInfo& plain = *info->layers()[0];
    EXPECT_TRUE(plain.visible());
    EXPECT_EQ(plain.opacity(), 255);
    EXPECT_TRUE(plain.ownTiles());
    EXPECT_EQ(plain.minGID(), 100000u);
    const LMTMXLayerInfo& gz = *info->layers()[1];
    EXPECT_FALSE(gz.visible());
    // opacity 0.5 gives 0.5 × 255 = 127.5, stored as 127.
    EXPECT_EQ(gz.opacity(), 127);
    // The layer's x and y attributes become its offset.
    EXPECT_EQ(gz.offset(), PointMake(3, 4));
    EXPECT_TRUE(info->layers()[2]->visible());
}

TEST_F(TMXMapInfoTest, LayerPropertiesAndEmptyLayer)
{
    // A 0 × 0 layer has no tiles. The property without a name is dropped, so only "speed" remains.
    LMRef<LMTMXMapInfo> info = parse(map(R"(<layer name="a" width="0" height="0" opacity="7">
  <properties><property name="speed" value="fast"/><property value="nameless"/></properties>
  <data encoding="base64"></data></layer>)"));
    ASSERT_TRUE(info);
    const LMTMXLayerInfo& empty = *info->layers()[0];
    EXPECT_EQ(empty.tiles(), nullptr);
    // Opacity above 1 saturates instead of wrapping.
    EXPECT_EQ(empty.opacity(), 255);
    EXPECT_EQ(empty.properties(), (PropertyValue::Dictionary{{"speed", "fast"}}));
}

TEST_F(TMXMapInfoTest, ObjectGroupsTurnTheYAxisUp)
{
    // Object y is flipped against the map's height in pixels, 10 × 32 = 320: y' = 320 − (group
    // offset y + y) − height. The group's x = 1, y = 2 are in tiles, so they become a (32, 64)
    // pixel offset.
    LMRef<LMTMXMapInfo> info = parse(R"(<map width="10" height="10" tilewidth="32" tileheight="32">
  <objectgroup name="spawns" x="1" y="2">
    <properties><property name="team" value="red"/></properties>
    <object name="hero" type="player" x="10" y="-32" width="16" height="32">
      <properties><property name="hp" value="9"/></properties>
    </object>
    <object x="0" y="0"/>
  </objectgroup>
  <objectgroup name="plain"><object name="door" x="5" y="32" height="32"/></objectgroup>
</map>)");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->objectGroups().size(), 2u);
    const LMTMXObjectGroup& spawns = *info->objectGroups()[0];
    EXPECT_EQ(spawns.groupName(), "spawns");
    EXPECT_EQ(spawns.positionOffset(), PointMake(32, 64));
    ASSERT_NE(spawns.propertyNamed("team"), nullptr);
    EXPECT_EQ(*spawns.propertyNamed("team"), PropertyValue("red"));
    EXPECT_EQ(spawns.propertyNamed("colour"), nullptr);

    const PropertyValue::Dictionary* hero = spawns.objectNamed("hero");
    ASSERT_NE(hero, nullptr);
    // x is 10 + 32 = 42 and y is 320 − (64 + (−32)) − 32 = 256; both are stored as numbers, while
    // width and height stay the strings from the file. The object's own "hp" property is merged
    // into the same dictionary.
    EXPECT_EQ(*hero, (PropertyValue::Dictionary{{"name", "hero"},
                                                {"type", "player"},
                                                {"x", 42},
                                                {"y", 320 - (64 - 32) - 32},
                                                {"width", "16"},
                                                {"height", "32"},
                                                {"hp", "9"}}));
    // The second object has no height and y = 0: 320 − (64 + 0) − 0 = 256.
    EXPECT_EQ(spawns.objects()[1].at("y"), PropertyValue(320 - 64));
    EXPECT_EQ(spawns.objectNamed("villain"), nullptr);

    // 10 x 10 tiles of 32 pixels, object at y 32 with height 32.
    const LMTMXObjectGroup& plain = *info->objectGroups()[1];
    // With no group offset: 320 − 32 − 32 = 256. x stays 5.
    EXPECT_EQ(plain.objectNamed("door")->at("y"), PropertyValue(256));
    EXPECT_EQ(plain.objectNamed("door")->at("x"), PropertyValue(5));
}

TEST_F(TMXMapInfoTest, ExternalTilesetIsReadBesideTheMap)
{
    // The tileset file lies beside the map, so its source name "ground.tsx" resolves in the same
    // maps/ folder.
    write("ground.tsx", R"(<?xml version="1.0"?>
<tileset name="ground" tilewidth="16" tileheight="16">
  <image source="ground.png"/>
  <tile id="2"><properties><property name="kind" value="water"/></properties></tile>
</tileset>)");
    LMRef<LMTMXMapInfo> info = parse(map(R"(<tileset firstgid="10" source="ground.tsx"/>)" +
                                         layer(R"(width="2" height="2")", R"(encoding="base64")", kPlainGids)));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->tilesets().size(), 1u);
    const LMTMXTilesetInfo& tileset = *info->tilesets()[0];
    EXPECT_EQ(tileset.name(), "ground");
    // The file itself names no first GID; the map's reference supplies it.
    EXPECT_EQ(tileset.firstGid(), 10u);
    EXPECT_EQ(tileset.sourceImage(), (directory_ / "maps" / "ground.png").string());
    // Tile id 2 of a tileset whose first GID is 10 is GID 12.
    EXPECT_EQ(info->tileProperties().at(12).at("kind"), PropertyValue("water"));
    // The layer after the external tileset still decodes normally.
    EXPECT_EQ(gidsOf(*info->layers()[0]), (std::vector<uint32_t>{1, 2, 3, 4}));
}

// Counts the times a file is opened while it lives. Closes are watched too, since the kernel
// merges an event into the same one unread before it.
class OpenCounter {
public:
    // IN_NONBLOCK lets opens() read until the queue is empty and then return instead of blocking.
    explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0) << path;
    }
    ~OpenCounter() { ::close(fd_); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    int opens() const
    {
        int count = 0;
        // The buffer is aligned for inotify_event, because events are read by casting into it.
        alignas(inotify_event) char buffer[4096];
        // The loop ends when read returns 0 or fails, which with a nonblocking descriptor happens
        // once no event is left.
        for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                // Each event is its header plus len bytes of name padding, so the next event
                // begins after both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int fd_;
};

// A file the map names again is read once: the later reference gives what reading it again
// would, under its own first GID.
TEST_F(TMXMapInfoTest, AnExternalTilesetNamedTwiceIsReadOnce)
{
    const std::string ground = write("ground.tsx", R"(<tileset name="ground" tilewidth="16" tileheight="16">
  <image source="ground.png"/>
  <tile id="2"><properties><property name="kind" value="water"/></properties></tile>
</tileset>)");
    // The watch starts after write() has closed the file, so write's own open is not counted.
    const OpenCounter counter(ground);
    LMRef<LMTMXMapInfo> info =
        parse(map(R"(<tileset firstgid="10" source="ground.tsx"/><tileset firstgid="50" source="ground.tsx"/>)"));
    ASSERT_TRUE(info);
    // The second reference must reuse the first read, so the file is opened only once.
    EXPECT_EQ(counter.opens(), 1);
    ASSERT_EQ(info->tilesets().size(), 2u);
    for (const auto& [index, firstGid] : {std::pair{0, 10u}, std::pair{1, 50u}}) {
        const LMTMXTilesetInfo& tileset = *info->tilesets()[static_cast<size_t>(index)];
        EXPECT_EQ(tileset.name(), "ground");
        EXPECT_EQ(tileset.firstGid(), firstGid);
        EXPECT_EQ(tileset.tileSize(), SizeMake(16, 16));
        EXPECT_EQ(tileset.sourceImage(), (directory_ / "maps" / "ground.png").string());
        // With the same tile id 2, the two references give GIDs 12 and 52.
        ASSERT_EQ(info->tileProperties().count(firstGid + 2), 1u);
        EXPECT_EQ(info->tileProperties().at(firstGid + 2).at("kind"), PropertyValue("water"));
    }
}

// A tileset file that names one the map has read already replays it in place; a later reference
// to the naming file replays its own elements only, not the named file's a second time.
TEST_F(TMXMapInfoTest, AReplayedTilesetIsNotRecordedIntoTheFileNamingIt)
{
    write("leaf.tsx", R"(<tileset name="leaf"/>)");
    write("outer.tsx", R"(<tileset name="outer"><tileset firstgid="5" source="leaf.tsx"/></tileset>)");
    LMRef<LMTMXMapInfo> info = parse(map(R"(<tileset firstgid="1" source="leaf.tsx"/>)"
                                         R"(<tileset firstgid="10" source="outer.tsx"/>)"
                                         R"(<tileset firstgid="20" source="outer.tsx"/>)"));
    ASSERT_TRUE(info);
    std::vector<std::pair<std::string, uint32_t>> tilesets;
    for (const LMRef<LMTMXTilesetInfo>& tileset : info->tilesets())
        tilesets.emplace_back(tileset->name(), tileset->firstGid());
    // The fifth entry, leaf at 5, comes from outer's nested reference replayed with outer. If
    // replaying leaf inside outer had been recorded into outer's elements, a second leaf at 5
    // would follow it.
    EXPECT_EQ(tilesets, (std::vector<std::pair<std::string, uint32_t>>{
                            {"leaf", 1}, {"outer", 10}, {"leaf", 5}, {"outer", 20}, {"leaf", 5}}));
}

// Every reference counts its file's bytes against what a map's tilesets may take, read or
// replayed: after a 6 MiB file named twice, a file of exactly the 4 MiB left is taken, and one
// byte more, or the 6 MiB file a third time, refused; after it and the 4 MiB file, the 6 MiB file
// replayed takes exactly the bytes left.
TEST_F(TMXMapInfoTest, TheTilesetBytesAMapTakesAreBounded)
{
    // A tileset of exactly `length` bytes; blanks after its element cost the parser little.
    const auto tilesetFile = [&](const std::string& name, size_t length) {
        const std::string element = R"(<tileset name=")" + name + R"("/>)";
        // length must be at least the element's size; the padding is length minus that.
        return write(name, element + std::string(length - element.size(), ' '));
    };
    // Together the cases pin the budget to 16 MiB: 6 + 6 + 4 MiB is taken, while 6 + 6 MiB plus 4
    // MiB + 1 byte, or a third 6 MiB, is refused. The last case spends 6 + 4 MiB and then replays
    // 6 MiB, which takes the total to exactly 16 MiB.
    const size_t sixMiB = size_t{6} << 20, fourMiB = size_t{4} << 20;
    const std::string big = tilesetFile("big.tsx", sixMiB);
    const std::string over = tilesetFile("over.tsx", fourMiB + 1);
    tilesetFile("rest.tsx", fourMiB);
    const auto reference = [](const std::string& name) { return R"(<tileset firstgid="1" source=")" + name + R"("/>)"; };
    const struct {
        const char* label;
        std::string afterBig;
        std::string refused; // empty: taken
    } cases[] = {
        {"exactly the rest", reference("big.tsx") + reference("rest.tsx"), ""},
        {"a byte more", reference("big.tsx") + reference("over.tsx"), over},
        {"the big file again", reference("big.tsx") + reference("big.tsx"), big},
        {"replayed into exactly the rest", reference("rest.tsx") + reference("big.tsx"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureLog log;
        LMRef<LMTMXMapInfo> info = parse(map(reference("big.tsx") + c.afterBig));
        if (c.refused.empty()) {
            ASSERT_TRUE(info);
            // Three references were taken, so there are three tilesets.
            EXPECT_EQ(info->tilesets().size(), 3u);
            continue;
        }
        EXPECT_FALSE(info);
        // The log names the refused tileset file, not the map.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Error parsing file: " + c.refused +
                                                        ": larger than the 4194304 bytes its map's tilesets may still take."});
    }
}

struct BadMap {
    const char* label;
    std::string content;
    std::string why;
    // The file the line names, under maps/.
    std::string file = "map.tmx";
};

TEST_F(TMXMapInfoTest, BadInputFailsWithAReason)
{
    // self.tsx names itself, so following it must stop at a nesting limit. full.tsx holds one 512
    // × 512 layer, which alone uses the map's whole tile limit.
    write("self.tsx", R"(<tileset source="self.tsx"/>)");
    write("leaf.tsx", R"(<tileset name="leaf"/>)");
    write("full.tsx", R"(<layer width="512" height="512"/>)");
    std::string manyTilesets;
    // The loop runs kLMTMXMaxExternalTilesets + 1 times, one reference more than allowed.
    for (int i = 0; i <= kLMTMXMaxExternalTilesets; ++i)
        manyTilesets += R"(<tileset firstgid="1" source="leaf.tsx"/>)";
    const std::string data2x2 = R"(width="2" height="2")";
    const std::string mapLimit = "a map holds at most " + std::to_string(kLMTileMapMaxTiles) + " tiles";
    const auto repeated = [](const std::string& element, size_t count) {
        std::string elements;
        for (size_t i = 0; i < count; ++i)
            elements += element;
        return elements;
    };
    const std::string oneLayerTooMany = repeated("<layer/>", kLMTMXMaxLayers + 1);
    // Short data means 3 GIDs (12 bytes) where a 2 × 2 layer needs 4 (16 bytes), compressed or
    // not. The layer-limit cases show the tile limit is 512 × 512: 512 × 511 + 513 is one tile
    // past it. The size checks run at the layer's start tag, so a layer is refused even without
    // data. Names with "..", an absolute path or a line break are refused before any file is
    // opened.
    const std::vector<BadMap> cases = {
        {"malformed XML", "<map><layer></map>", "mismatched tag at line 1"},
        {"empty file", "", "no element found at line 1"},
        {"csv data", map(layer(data2x2, R"(encoding="csv")", "1,2,3,4")),
         "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
        {"xml data", map(layer(data2x2, "", "<tile gid=\"1\"/>")),
         "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
        {"unknown compression", map(layer(data2x2, R"(encoding="base64" compression="lzma")", kZlibGids)),
         "TMX: unsupported compression method"},
        {"compressed too short", map(layer(data2x2, R"(encoding="base64" compression="zlib")", kZlibThreeGids)),
         "LMTMXXMLParser: Hint failed!"},
        {"plain too short", map(layer(data2x2, R"(encoding="base64")", kPlainThreeGids)),
         "LMTMXXMLParser: Hint failed!"},
        {"not compressed", map(layer(data2x2, R"(encoding="base64" compression="gzip")", kPlainGids)),
         "LMTMXXMLParser: Hint failed!"},
        {"huge layer", map(layer(R"(width="100000" height="100000")", R"(encoding="base64" compression="zlib")", kZlibGids)),
         "TMX: layer size 100000x100000 out of range: " + mapLimit},
        {"negative layer", map(layer(R"(width="-2" height="-2")", R"(encoding="base64")", kPlainGids)),
         "TMX: layer size -2x-2 out of range"},
        // Refused as the layer starts: its node would allocate for the size even without data.
        {"negative layer without data", map(R"(<layer width="-3" height="2"/>)"), "TMX: layer size -3x2 out of range"},
        {"huge layer without data", map(R"(<layer width="32768" height="32768"/>)"),
         "TMX: layer size 32768x32768 out of range: " + mapLimit},
        // 512 x 511 + 513 tiles: one past the limit.
        {"layers past the map's tiles", map(R"(<layer width="512" height="511"/><layer width="513" height="1"/>)"),
         "TMX: layer size 513x1 out of range: " + mapLimit},
        {"too many layers", map(oneLayerTooMany), "TMX: a map holds at most 1024 layers"},
        {"zero by negative layer", map(R"(<layer width="0" height="-1"/>)"), "TMX: layer size 0x-1 out of range"},
        {"too many tilesets", map(repeated(R"(<tileset firstgid="1"/>)", kLMTMXMaxTilesets + 1)),
         "TMX: a map holds at most 1024 tilesets"},
        {"too many object groups", map(repeated("<objectgroup/>", kLMTMXMaxObjectGroups + 1)),
         "TMX: a map holds at most 1024 object groups"},
        {"too many objects",
         map("<objectgroup/><objectgroup>" + repeated("<object/>", kLMTMXMaxObjects + 1) + "</objectgroup>"),
         "TMX: a map holds at most 16384 objects"},
        {"too many properties",
         map(R"(<tileset firstgid="1"><tile id="1"/>)" + repeated(R"(<property name="p" value="v"/>)", kLMTMXMaxProperties) +
             "</tileset>"),
         "TMX: a map holds at most 16384 properties"},
        {"line break in a name", map(R"(<tileset firstgid="1"><image source="../&#10;Lumara: x.png"/></tileset>)"),
         "TMX: file name \"../ Lumara: x.png\" leads outside the map's bundle"},
        {"data outside a layer", map(R"(<data encoding="base64">AAAA</data>)"), "TMX: tile data outside a layer"},
        {"tile outside a tileset", map(R"(<tile id="1"/>)"), "TMX: tile outside a tileset"},
        {"image outside a tileset", map(R"(<image source="a.png"/>)"), "TMX: image outside a tileset"},
        {"object outside a group", map(R"(<object x="1"/>)"), "TMX: object outside an object group"},
        // This map is not in the bundle: its own folder is as far as its names reach.
        {"image above the folder", map(R"(<tileset firstgid="1"><image source="../secret.png"/></tileset>)"),
         "TMX: file name \"../secret.png\" leads outside the map's bundle"},
        {"absolute image", map(R"(<tileset firstgid="1"><image source="/etc/passwd"/></tileset>)"),
         "TMX: file name \"/etc/passwd\" leads outside the map's bundle"},
        {"tileset above the folder", map(R"(<tileset firstgid="1" source="a/../../x.tsx"/>)"),
         "TMX: file name \"a/../../x.tsx\" leads outside the map's bundle"},
        {"missing tileset file", map(R"(<tileset firstgid="1" source="none.tsx"/>)"), "No such file or directory",
         "none.tsx"},
        {"tileset naming itself", map(R"(<tileset firstgid="1" source="self.tsx"/>)"),
         "TMX: external tileset self.tsx nested too deeply", "self.tsx"},
        // A file read before is named as it is replayed: its layer fills the map the first time.
        {"replayed past the map's tiles", map(R"(<tileset firstgid="1" source="full.tsx"/><tileset firstgid="1" source="full.tsx"/>)"),
         "TMX: layer size 512x512 out of range: " + mapLimit, "full.tsx"},
        {"too many external tilesets", map(manyTilesets), "TMX: too many external tilesets"},
    };
    // SCOPED_TRACE labels any failure with the case. A fresh CaptureLog per case holds only that
    // parse's lines.
    for (const BadMap& bad : cases) {
        SCOPED_TRACE(bad.label);
        CaptureLog log;
        EXPECT_FALSE(parse(bad.content));
        // Each case must log exactly one line, with the full path of the file at fault and its
        // reason.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Error parsing file: " + (directory_ / "maps" / bad.file).string() +
                                                        ": " + bad.why + "."});
    }
}

// The bundle is the test's folder and the maps lie in its maps/ folder.
TEST_F(TMXMapInfoTest, FileNamesReachAnywhereInTheMapsBundleButNotOutOfIt)
{
    // The resource variable is set before resetMainBundle, so the rebuilt main bundle is the
    // test's folder; ScopedEnvironment undoes the variable when the test ends.
    ScopedEnvironment environment;
    environment.set("GRAFONA_RESOURCES", directory_.c_str());
    Bundle::resetMainBundle();
    std::filesystem::create_directories(directory_ / "shared");
    // write() joins names under maps/, so "../shared/" puts this file in the bundle's shared/
    // folder.
    write("../shared/ground.tsx", R"(<tileset name="ground" tilewidth="16" tileheight="16"><image source="ground.png"/></tileset>)");
    // The full path is captured once; the file is rewritten for each case below.
    const std::string absoluteMap = write("map.tmx", "");
    const struct {
        const char* label;
        std::string mapName;
        std::string tileset;
        std::string image; // empty: refused
    } cases[] = {
        {"bundle name, art beside maps", "maps/map.tmx", R"(<tileset firstgid="1"><image source="../art/tiles.png"/></tileset>)",
         "art/tiles.png"},
        {"full path, art beside maps", absoluteMap, R"(<tileset firstgid="1"><image source="../art/tiles.png"/></tileset>)",
         (directory_ / "art" / "tiles.png").string()},
        // Its image is still taken beside the map.
        {"external tileset beside maps", absoluteMap, R"(<tileset firstgid="1" source="../shared/ground.tsx"/>)",
         (directory_ / "maps" / "ground.png").string()},
        {"bundle name, above the bundle", "maps/map.tmx",
         R"(<tileset firstgid="1"><image source="../../outside.png"/></tileset>)", ""},
        {"full path, above the bundle", absoluteMap,
         R"(<tileset firstgid="1"><image source="art/../../../outside.png"/></tileset>)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write("map.tmx", map(c.tileset));
        CaptureLog log;
        // The map name is passed as given: a bundle-relative name yields a bundle-relative image
        // name ("art/tiles.png"), and a full path yields a full image path.
        LMRef<LMTMXMapInfo> info = LMTMXMapInfo::formatWithTMXFile(c.mapName);
        if (c.image.empty()) {
            EXPECT_FALSE(info);
            EXPECT_TRUE(log.contains("leads outside the map's bundle"));
            continue;
        }
        ASSERT_TRUE(info);
        ASSERT_EQ(info->tilesets().size(), 1u);
        EXPECT_EQ(info->tilesets()[0]->sourceImage(), c.image);
    }
    Bundle::resetMainBundle();
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size, in kilobytes on Linux. The peak never falls,
    // so the difference measures only growth during the parse.
    return usage.ru_maxrss;
}

// A hundred kilobytes of zlib that would inflate to 96 MiB: the 2 x 2 layer holds 16 bytes, and
// inflation stops one byte past them. Were it all inflated, the peak would rise by 96 MiB.
TEST_F(TMXMapInfoTest, CompressedLayerInflatesNoFurtherThanItsTiles)
{
    const std::string bomb = base64Text(zlibZeros(size_t{96} << 20));
    const long peakBefore = peakResidentKilobytes();
    CaptureLog log;
    // Too much inflated data is refused just as too little is, with the same reason.
    EXPECT_FALSE(parse(map(layer(R"(width="2" height="2")", R"(encoding="base64" compression="zlib")", bomb))));
    EXPECT_TRUE(log.contains("LMTMXXMLParser: Hint failed!"));
    // 32 MiB is a third of the 96 MiB that full inflation would need, so inflating it all would
    // fail this check.
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 32 * 1024);
}

// The limits themselves are allowed: 1023 empty layers and one layer of the map's last tiles,
// and as many tilesets, object groups, objects and properties (with their tile) as a map holds.
TEST_F(TMXMapInfoTest, AMapAtItsLimitsIsRead)
{
    std::string body;
    // Starting at 1 gives kLMTMXMaxLayers − 1 empty layers; the 512 × 512 layer below is the last
    // one and takes exactly the map's tile limit.
    for (size_t i = 1; i < kLMTMXMaxLayers; ++i)
        body += "<layer/>";
    body += R"(<layer name="last" width="512" height="512"/>)";
    for (size_t i = 1; i < kLMTMXMaxTilesets; ++i)
        body += R"(<tileset firstgid="1"/>)";
    // This tileset's tile counts toward the property limit, so kLMTMXMaxProperties − 1 properties
    // reach it. The bad-input case with a tile and kLMTMXMaxProperties properties is one past.
    body += R"(<tileset firstgid="1"><tile id="1"/>)";
    for (size_t i = 1; i < kLMTMXMaxProperties; ++i)
        body += R"(<property name="p" value="v"/>)";
    body += "</tileset>";
    for (size_t i = 1; i < kLMTMXMaxObjectGroups; ++i)
        body += "<objectgroup/>";
    body += "<objectgroup>";
    // Starting at 0 gives exactly kLMTMXMaxObjects objects in the last group.
    for (size_t i = 0; i < kLMTMXMaxObjects; ++i)
        body += "<object/>";
    LMRef<LMTMXMapInfo> info = parse(map(body + "</objectgroup>"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->layers().size(), kLMTMXMaxLayers);
    EXPECT_EQ(info->layers().back()->layerSize(), SizeMake(512, 512));
    EXPECT_EQ(info->tilesets().size(), kLMTMXMaxTilesets);
    ASSERT_EQ(info->objectGroups().size(), kLMTMXMaxObjectGroups);
    EXPECT_EQ(info->objectGroups().back()->objects().size(), kLMTMXMaxObjects);
}

TEST_F(TMXMapInfoTest, MissingFileFailsAsUnreadableXML)
{
    CaptureLog log;
    const std::string path = (directory_ / "maps" / "absent.tmx").string();
    // The missing file is reported with the system's message in the same one-line form.
    EXPECT_FALSE(LMTMXMapInfo::formatWithTMXFile(path));
    EXPECT_TRUE(log.contains("Error parsing file: " + path + ": No such file or directory."));
}

// Opening a FIFO for reading would wait for a writer that never comes: as the map or as the
// tileset it names, it is refused at once with one line. A regression fails in the watchdog's
// child instead of hanging the run.
TEST_F(TMXMapInfoTest, AFIFOAsTheMapOrItsTilesetIsRefusedAtOnce)
{
    const std::string fifoMap = (directory_ / "maps" / "fifo.tmx").string();
    const std::string fifoTileset = (directory_ / "maps" / "t.tsx").string();
    ASSERT_EQ(mkfifo(fifoMap.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifoTileset.c_str(), 0600), 0);
    // This map is a regular file that names the FIFO as its tileset.
    const std::string namingTheFifo = write("map.tmx", map(R"(<tileset firstgid="1" source="t.tsx"/>)"));
    const struct {
        std::string map;
        std::string fifo;
    } cases[] = {{fifoMap, fifoMap}, {namingTheFifo, fifoTileset}};
    for (const auto& c : cases) {
        // The first call runs under the watchdog, so a call that blocks on a FIFO fails the test
        // instead of hanging. The second call is then checked for its log.
        ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)LMTMXMapInfo::formatWithTMXFile(c.map));
        CaptureLog log;
        EXPECT_FALSE(LMTMXMapInfo::formatWithTMXFile(c.map));
        // In the second case the line names the tileset FIFO, not the map.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Error parsing file: " + c.fifo + ": not a regular file."});
    }
}

// A file over the cap is refused unread, whatever the XML holds.
TEST_F(TMXMapInfoTest, AFileOverTheSizeCapIsRefused)
{
    const std::string path = write("big.tmx", map(""));
    // The file is extended one byte past the cap, so only its size, not its XML, decides.
    std::filesystem::resize_file(path, kLMTMXMaxFileLength + 1);
    CaptureLog log;
    EXPECT_FALSE(LMTMXMapInfo::formatWithTMXFile(path));
    EXPECT_TRUE(log.contains("Error parsing file: " + path + ": larger than 16777216 bytes."));
}

TEST(TMXTilesetInfoTest, RectForGID)
{
    // With 32-pixel tiles, spacing 2 and margin 1, tiles step 34 pixels. The cases show 7 tiles
    // per row in 256 pixels: GID 7 (index 6) lies at x = 1 + 6 × 34 = 205, GID 8 wraps to y = 1 +
    // 34 = 35, and GID 16 (index 15) is row 2, column 1, at (35, 69).
    LMRef<LMTMXTilesetInfo> tileset = LMTMXTilesetInfo::tilesetInfo();
    tileset->setFirstGid(1);
    tileset->setTileSize(SizeMake(32, 32));
    tileset->setSpacing(2);
    tileset->setMargin(1);
    tileset->setImageSize(SizeMake(256, 256));
    const struct {
        uint32_t gid;
        Rect rect;
    } cases[] = {
        {1, RectMake(1, 1, 32, 32)},
        {7, RectMake(205, 1, 32, 32)},
        {8, RectMake(1, 35, 32, 32)},
        {16, RectMake(35, 69, 32, 32)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileset->rectForGID(c.gid), c.rect) << c.gid;

    // A picture narrower than one tile: every tile in row 0.
    tileset->setImageSize(SizeMake(10, 10));
    // In a 10-pixel picture every tile stays in row 0: GID 4 is index 3, at x = 3 × 34 + 1 = 103.
    EXPECT_EQ(tileset->rectForGID(4), RectMake(3 * 34 + 1, 1, 32, 32));
    // No tile width at all must not divide by zero.
    tileset->setTileSize(SizeMake(0, 0));
    tileset->setSpacing(0);
    // With tile width and spacing 0 every step is 0, so GID 3 sits at the margin, (1, 1), with
    // size 0 × 0.
    EXPECT_EQ(tileset->rectForGID(3), RectMake(1, 1, 0, 0));
}

} // namespace
