/*
 * Checks the shared texture cache's synchronous paths against the fixture's GL context. It loads
 * image files and platform images into textures keyed by path or by a caller's key, and refuses
 * unreadable, undecodable, oversized or PVR-named files, logging a reason where one is due. It
 * also drops entries by key, by texture, when unused, or by a purge. Some tests give the cache a
 * reader of their own that records the paths it is asked for, which shows which files reach
 * decoding.
 */
#include "textures/LMTextureCache.h"

#include "files/lmContentScale.h"
#include "textures/LMTextureSupport.h"

#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "TextureCacheFixture.h"

#include <gmock/gmock.h>
#include <filesystem>

namespace {

class TextureCacheTest : public GLTestFixture {
protected:
    void TearDown() override
    {
        // The shared cache lives past a test unless purged, so without this a texture cached by
        // one test would answer another test's look-up.
        LMTextureCache::purgeSharedTextureCache();
        // One test sets the scale to 2, and later tests must key files without the HD rule.
        lmContentScaleFactor = 1;
        std::filesystem::remove_all(directory_);
        GLTestFixture::TearDown();
    }

    LMTextureCache& cache() { return *LMTextureCache::sharedTextureCache(); }

    std::string directory_ = uniqueTempPath("texture-cache-test");
};

TEST_F(TextureCacheTest, SamePathGivesTheSameTextureReadOnce)
{
    const std::string path = writeSolidPNG(directory_, "pic.png", {255, 0, 0, 255});
    LMRef<LMTexture2D> first = cache().addImage(path);
    ASSERT_TRUE(first);
    // With the file gone, the second add can only be answered from the cache, which shows the file
    // was read once.
    std::filesystem::remove(path);
    EXPECT_EQ(cache().addImage(path), first);
    EXPECT_EQ(cache().textureForKey(path), first);
}

TEST_F(TextureCacheTest, UnreadableFilesGiveNothingAndAreTriedAgain)
{
    CaptureLog log;
    const std::string path = directory_ + "/later.png";
    // The failure is not cached: once the file exists, the same path loads.
    EXPECT_FALSE(cache().addImage(path));
    EXPECT_FALSE(cache().textureForKey(path));
    writeSolidPNG(directory_, "later.png", {0, 0, 255, 255});
    EXPECT_TRUE(cache().addImage(path));
}

TEST_F(TextureCacheTest, AFileThatCannotBeDecodedIsNamedInTheLog)
{
    TempFolder folder;
    folder.write("damaged.png", "\x89PNG\r\n\x1a\n no header");
    CaptureLog log;
    EXPECT_FALSE(cache().addImage(folder.file("damaged.png")));
    EXPECT_TRUE(log.contains("Image: cannot decode " + folder.file("damaged.png") + ": ")) << ::testing::PrintToString(log.lines());
}

// A name longer than any path, as a file may give, is refused before any look-up.
TEST_F(TextureCacheTest, NamesLongerThanAnyPathGiveNothing)
{
    CaptureLog log;
    // 4092 letters plus ".png" make the 4096-byte name that the log states.
    EXPECT_FALSE(cache().addImage(std::string(4092, 'a') + ".png"));
    EXPECT_TRUE(log.contains("TextureCache: a file name of 4096 bytes is longer than any path"));
}

TEST_F(TextureCacheTest, PVRNamesGoToThePVRReaderWhateverTheirCase)
{
    CaptureLog log;
    // A PNG under a PVR name: the image loader would read it, the PVR reader refuses it.
    const std::string png = writeSolidPNG(directory_, "pic.png", {255, 0, 0, 255});
    for (const char* name : {"pic.PVR.GZ", "pic.pvr", "pic.Pvr.Lmz"}) {
        const std::string path = directory_ + "/" + name;
        // Each copy holds the same PNG bytes, so every add failing shows that these names went to
        // the PVR reader whatever the case of their extensions.
        std::filesystem::copy_file(png, path);
        EXPECT_FALSE(cache().addImage(path)) << name;
    }
}

// A picture larger than a texture takes is turned down from its file's header, never decoded (the
// 16-bit RGBA rows of a 65535 x 1525 PNG take 800 MB, from a file of under a megabyte); as when it
// was decoded first, nothing is logged.
TEST_F(TextureCacheTest, APictureTooLargeForATextureIsNotDecoded)
{
    const auto largest = static_cast<uint32_t>(lmCurrentTextureSupport().maxTextureSize);
    const auto pngHeader = [](uint32_t width, uint32_t height) {
        // Bit depth 16 and PNG colour type 6, RGBA, with no image data: only the header states the
        // size.
        const fixtures::Bytes bytes = fixtures::makePng(width, height, 16, 6, {});
        return std::string(bytes.begin(), bytes.end());
    };
    // A JPEG whose stated width is one past the largest texture, 8 high.
    const fixtures::Bytes jpeg = fixtures::withJpegSize(fixtures::makeFlatGreyJpeg(8, 8), uint16_t(largest + 1), 8);
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"deep.png", pngHeader(65535, 1525), false},
        {"wide.jpg", std::string(jpeg.begin(), jpeg.end()), false},
        {"one-past-the-widest.png", pngHeader(largest + 1, 1), false},
        {"one-past-the-tallest.png", pngHeader(1, largest + 1), false},
        {"largest.png", pngHeader(largest, 1), true},
    };
    TempFolder folder;
    std::vector<std::string> read;
    // The reader gives a solid picture for any path, so a path in `read` means the cache chose to
    // decode that file. The cases show that the largest size passes while one more in either
    // dimension is refused from the header alone.
    cache().setImageReader([&](const std::string& path) {
        read.push_back(path);
        return solidImage({0, 0, 255, 255});  // stands in for the decoded picture
    });
    CaptureLog log;
    for (const auto& c : cases) {
        folder.write(c.name, c.bytes);
        EXPECT_EQ(bool(cache().addImage(folder.file(c.name))), c.read) << c.name;
    }
    EXPECT_EQ(read, std::vector<std::string>{folder.file("largest.png")});
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(TextureCacheTest, PlatformImagesAreCachedOnlyUnderAKey)
{
    LMRef<Image> red = solidImage({255, 0, 0, 255});
    LMRef<Image> green = solidImage({0, 255, 0, 255});
    LMRef<LMTexture2D> keyed = cache().addCGImage(red.get(), "photo");
    ASSERT_TRUE(keyed);
    // A key already present wins: the green image is ignored and the red texture comes back.
    EXPECT_EQ(cache().addCGImage(green.get(), "photo"), keyed);

    // Without a key, each call makes a new texture and stores none, so the description counts only
    // "photo".
    LMRef<LMTexture2D> a = cache().addCGImage(red.get(), std::nullopt);
    LMRef<LMTexture2D> b = cache().addCGImage(red.get(), std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_THAT(cache().description(),
                ::testing::MatchesRegex("<LMTextureCache = [0-9A-F]{8,} \\| num of textures =  1 \\| keys: \\(photo\\)>"));
}

TEST_F(TextureCacheTest, RemovalByKeyOrByTextureDropsOnlyThoseEntries)
{
    LMRef<Image> red = solidImage({255, 0, 0, 255});
    LMRef<LMTexture2D> a = cache().addCGImage(red.get(), "a");
    LMRef<LMTexture2D> b = cache().addCGImage(red.get(), "b");
    (void)cache().addCGImage(red.get(), "c");

    cache().removeTextureForKey("a");
    // Removing an unknown key or a null texture leaves the other entries alone.
    cache().removeTextureForKey("never stored");
    cache().removeTexture(nullptr);
    cache().removeTexture(b.get());
    EXPECT_FALSE(cache().textureForKey("a"));
    EXPECT_FALSE(cache().textureForKey("b"));
    EXPECT_TRUE(cache().textureForKey("c"));
    // Removal only drops the cache's reference.
    EXPECT_EQ(a->retainCount(), 1u);

    cache().removeAllTextures();
    EXPECT_FALSE(cache().textureForKey("c"));
}

TEST_F(TextureCacheTest, UnusedTexturesGoOnAMemoryWarningAndAreReadAgain)
{
    const std::string kept = writeSolidPNG(directory_, "kept.png", {255, 0, 0, 255});
    const std::string dropped = writeSolidPNG(directory_, "dropped.png", {0, 255, 0, 255});
    LMRef<LMTexture2D> shown = cache().addImage(kept);
    (void)cache().addImage(dropped);
    // The texture the test still holds survives, while the one only the cache held is dropped.
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().textureForKey(kept), shown);
    EXPECT_FALSE(cache().textureForKey(dropped));
    // The file is read again: a bigger picture gives a bigger texture.
    writeSolidPNG(directory_, "dropped.png", {0, 255, 0, 255}, 16, 16);
    LMRef<LMTexture2D> again = cache().addImage(dropped);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelsWide(), 16u);
    // The answer is in bytes: 4 x 4 x 4 = 64 for the kept texture plus 16 x 16 x 4 = 1024 for the
    // reloaded one, 1088 in all. The dropped 4 x 4 texture no longer counts.
    EXPECT_EQ(cache().dumpCachedTextureInfo(), 4u * 4 * 4 + 16 * 16 * 4);
}

TEST_F(TextureCacheTest, HDNamesAreCachedWithoutTheSuffixAtScaleTwo)
{
    lmContentScaleFactor = 2;
    // Only the "-hd" file exists: the caller's name is what gets loaded.
    const std::string hd = writeSolidPNG(directory_, "only-hd.png", {255, 0, 0, 255});
    LMRef<LMTexture2D> texture = cache().addImage(hd);
    ASSERT_TRUE(texture);
    // At scale 2 the "-hd" suffix is stripped from the key, so the texture is found under
    // "only.png" and not under the name it was loaded by.
    EXPECT_EQ(cache().textureForKey(directory_ + "/only.png"), texture);
    EXPECT_FALSE(cache().textureForKey(hd));
}

TEST_F(TextureCacheTest, BadArgumentsFailWithTheirTexts)
{
    EXPECT_LM_ASSERT(cache().addImage(""), "TextureCache: fileimage MUST not be nill");
    EXPECT_LM_ASSERT(cache().addPVRImage(""), "TextureCache: fileimage MUST not be nill");
    EXPECT_LM_ASSERT(cache().addPVRTCImage("", 4, true, 8), "TextureCache: fileimage MUST not be nill");
    // A PVRTC bpp other than 2 or 4, here 3, is refused.
    EXPECT_LM_ASSERT(cache().addPVRTCImage("a.pvrtc", 3, true, 8), "TextureCache: bpp must be either 2 or 4");
    EXPECT_LM_ASSERT(cache().addCGImage(nullptr, "key"), "TextureCache: image MUST not be nill");
    EXPECT_LM_ASSERT(cache().addImageAsync("", nullptr, Selector()), "TextureCache: fileimage MUST not be nill");
}

TEST_F(TextureCacheTest, PurgeGivesAFreshEmptyCache)
{
    LMRef<Image> red = solidImage({255, 0, 0, 255});
    (void)cache().addCGImage(red.get(), "photo");
    LMTextureCache::purgeSharedTextureCache();
    // After the purge, sharedTextureCache makes a new cache with no entries.
    EXPECT_FALSE(cache().textureForKey("photo"));
}

} // namespace
