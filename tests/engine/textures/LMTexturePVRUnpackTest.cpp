/*
 * Feeds PVR files built in memory to unpackPVRData, through a subclass that needs no GL context,
 * under a chosen texture support. The tests check the mipmap levels found, the pixel format
 * reported, and the files refused together with their reasons. The unpack helper also checks that
 * the levels lie back to back after the header.
 */
#include "textures/LMTexturePVR.h"

#include "PVRFixtures.h"

#include <numeric>
#include <vector>

namespace {

// Opens the constructor to unpack without a GL context.
class UnpackedPVR : public LMTexturePVR {
public:
    static LMRef<UnpackedPVR> make() { return LMRef<UnpackedPVR>::adopt(new UnpackedPVR); }
};

// Support with only a largest size of 4096, which SupportDecidesNPOTAndBGRA shows refuses NPOT
// sizes and BGRA8888.
constexpr LMTextureSupport kPOTOnly{.maxTextureSize = 4096};
constexpr LMTextureSupport kEverything{.maxTextureSize = 4096, .supportsPVRTC = true, .supportsNPOT = true,
                                       .supportsBGRA8888 = true};

struct Unpacked {
    // Stays false, and levels stays empty, when unpackPVRData refuses the file.
    bool ok = false;
    std::vector<uint32_t> levels;
    LMRef<UnpackedPVR> pvr;
};

Unpacked unpack(const Bytes& file, const LMTextureSupport& support = kPOTOnly)
{
    Unpacked result;
    result.pvr = UnpackedPVR::make();
    result.ok = result.pvr->unpackPVRData(file.data(), file.size(), support);
    for (int i = 0; result.ok && i < result.pvr->numberOfMipmaps(); ++i) {
        const auto& mipmap = result.pvr->mipmap(i);
        // The first level starts at byte 52, just past the header that 51 bytes are too short for,
        // and each later level starts right after the lengths before it, so a gap or an overlap
        // fails here.
        EXPECT_EQ(mipmap.address - file.data(), 52 + std::accumulate(result.levels.begin(), result.levels.end(), 0));
        result.levels.push_back(mipmap.len);
    }
    return result;
}

TEST(PVRUnpack, LevelTables)
{
    using Levels = std::vector<uint32_t>;
    struct Case {
        const char* name;
        pvr::Header header;
        Levels levels;
    } cases[] = {
        // Small PVRTC levels still take 2 x 2 blocks.
        {"PVRTC4 256 full chain", {256, 256, pvr::kPVRTC4, 43776}, {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}},
        {"PVRTC2 256 full chain", {256, 256, pvr::kPVRTC2, 21952}, {16384, 4096, 1024, 256, 64, 32, 32, 32, 32}},
        {"RGBA8888 64 one level", {64, 64, pvr::kRGBA8888, 16384}, {16384}},
        {"RGBA8888 8x2 full chain", {8, 2, pvr::kRGBA8888, 64 + 16 + 8 + 4}, {64, 16, 8, 4}},
        {"RGB565 4x4 two levels", {4, 4, pvr::kRGB565, 40}, {32, 8}},
        {"A8 1x1 sixteen levels", {1, 1, pvr::kA8, 16}, Levels(16, 1)},
    };
    // For PVRTC4 at 256, 256 x 256 x 4 / 8 = 32768, and each halving quarters it down to 32 at 8 x
    // 8; the 4, 2 and 1 levels stay at 32, and all nine sum to the stated 43776. RGBA8888 8 x 2
    // halves to 4 x 1, 2 x 1 and 1 x 1, each side stopping at 1, giving 64 + 16 + 8 + 4. The
    // stated length sets the level count, so RGB565 4 x 4 stops after 32 + 8.
    for (const Case& c : cases) {
        Unpacked unpacked = unpack(pvr::file(c.header));
        EXPECT_TRUE(unpacked.ok) << c.name;
        EXPECT_EQ(unpacked.levels, c.levels) << c.name;
    }
}

TEST(PVRUnpack, PixelTypeTable)
{
    struct Case {
        uint32_t flags;
        lmPixelFormat format;
        uint32_t bytesPerPixel;
    } cases[] = {
        {pvr::kRGBA4444, kLMPixelFormatRGBA4444, 2}, {pvr::kRGBA5551, kLMPixelFormatRGB5A1, 2},
        {pvr::kRGBA8888, kLMPixelFormatRGBA8888, 4}, {pvr::kRGB565, kLMPixelFormatRGB565, 2},
        {pvr::kA8, kLMPixelFormatA8, 1},             {pvr::kI8, kLMPixelFormatI8, 1},
        {pvr::kAI88, kLMPixelFormatAI88, 2},         {pvr::kBGRA8888, kLMPixelFormatRGBA8888, 4},
        // Only the low byte of the flags is the pixel type.
        {0x00018012, kLMPixelFormatRGBA8888, 4},
    };
    for (const Case& c : cases) {
        // An 8 x 4 image of 32 pixels with a zero fifth field, under kEverything so BGRA8888 is
        // taken, although it is reported as RGBA8888.
        Unpacked unpacked = unpack(pvr::file({8, 4, c.flags, 32 * c.bytesPerPixel, 0}), kEverything);
        EXPECT_TRUE(unpacked.ok) << std::hex << c.flags;
        EXPECT_EQ(unpacked.pvr->format(), c.format) << std::hex << c.flags;
        EXPECT_EQ(unpacked.levels, std::vector<uint32_t>{32 * c.bytesPerPixel}) << std::hex << c.flags;
        EXPECT_EQ(unpacked.pvr->width(), 8u);
        EXPECT_EQ(unpacked.pvr->height(), 4u);
        EXPECT_FALSE(unpacked.pvr->hasAlpha());
    }
    // A nonzero fifth header field, 0xFF000000 here, makes hasAlpha true.
    EXPECT_TRUE(unpack(pvr::file({8, 4, pvr::kRGBA8888, 128, 0xFF000000})).pvr->hasAlpha());
}

TEST(PVRUnpack, SupportDecidesNPOTAndBGRA)
{
    const Bytes npot = pvr::file({100, 100, pvr::kRGBA8888, 40000});
    // 100 x 100 is not a power of two, so only kEverything takes it.
    EXPECT_FALSE(unpack(npot, kPOTOnly).ok);
    EXPECT_TRUE(unpack(npot, kEverything).ok);
    const Bytes bgra = pvr::file({4, 4, pvr::kBGRA8888, 64});
    EXPECT_FALSE(unpack(bgra, kPOTOnly).ok);
    EXPECT_TRUE(unpack(bgra, kEverything).ok);
}

TEST(PVRUnpack, RejectsMalformedFiles)
{
    const pvr::Header good{64, 64, pvr::kRGBA8888, 16384};
    Bytes shortPayload = pvr::file(good, patternBytes(16383));
    Bytes headerOnly = pvr::file(good, {});
    Bytes cutHeader(headerOnly.begin(), headerOnly.begin() + 51);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"tag byte 0", pvr::file({64, 64, pvr::kRGBA8888, 16384, 0, "QVR!"})},
        {"tag byte 1", pvr::file({64, 64, pvr::kRGBA8888, 16384, 0, "PWR!"})},
        {"tag byte 2", pvr::file({64, 64, pvr::kRGBA8888, 16384, 0, "PVS!"})},
        {"tag byte 3", pvr::file({64, 64, pvr::kRGBA8888, 16384, 0, "PVR?"})},
        {"shorter than the header", cutHeader},
        {"data length beyond the file", shortPayload},
        {"truncated last level", pvr::file({64, 64, pvr::kRGBA8888, 16384 + 100})},
        {"truncated PVRTC level", pvr::file({256, 256, pvr::kPVRTC4, 43776 - 16})},
        {"zero width", pvr::file({0, 64, pvr::kRGBA8888, 16384})},
        {"zero height", pvr::file({64, 0, pvr::kRGBA8888, 16384})},
        {"zero data length", pvr::file({64, 64, pvr::kRGBA8888, 0})},
        {"unknown pixel type", pvr::file({64, 64, 0x14, 16384})},
        {"seventeen levels", pvr::file({1, 1, pvr::kA8, 17})},
        {"huge size, little data", pvr::file({0x80000000u, 0x80000000u, pvr::kRGBA8888, 64})},
        {"wider than the largest texture", pvr::file({4097, 1, pvr::kA8, 4097})},
        {"taller than the largest texture", pvr::file({1, 4097, pvr::kA8, 4097})},
    };
    // Under kEverything, so each refusal comes from the file and not from the support. "truncated
    // last level" leaves 100 bytes after the 64 x 64 level, too few for a 32 x 32 level of 4096.
    // "seventeen levels" asks a 1 x 1 A8 file for one level more than the sixteen accepted above.
    for (const Case& c : cases) {
        Unpacked unpacked = unpack(c.file, kEverything);
        EXPECT_FALSE(unpacked.ok) << c.name;
    }
    EXPECT_TRUE(unpack(pvr::file(good)).ok);
    // Exactly 4096 wide is taken, so the limit is inclusive.
    EXPECT_TRUE(unpack(pvr::file({4096, 1, pvr::kA8, 4096})).ok);
}

// A refusal says why, for the one log line the loader writes.
TEST(PVRUnpack, RefusalsGiveTheirReason)
{
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {Bytes(51), "shorter than a PVR header"},
        {pvr::file({64, 64, pvr::kRGBA8888, 16384, 0, "PVR?"}), "not a PVR file"},
        {pvr::file({8192, 1, pvr::kA8, 8192}), "its size 8192x1 is not within the largest texture, 4096x4096"},
        {pvr::file({64, 64, 0x14, 16384}), "its pixel type 0x14 is unknown"},
        {pvr::file({64, 64, pvr::kRGBA8888, 16384}, patternBytes(100)), "its header states 16384 bytes of pixels, it holds 100"},
        {pvr::file({64, 64, pvr::kRGBA8888, 16384 + 100}), "its pixel data does not split into whole mipmap levels"},
    };
    for (const auto& c : cases) {
        std::string reason;
        // The reason comes back through the last argument, and the 8192 case names kEverything's
        // limit of 4096 x 4096.
        EXPECT_FALSE(UnpackedPVR::make()->unpackPVRData(c.file.data(), c.file.size(), kEverything, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

} // namespace
