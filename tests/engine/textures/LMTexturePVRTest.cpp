/*
 * Loads PVR files, whether plain, gzip-compressed or LMZ-compressed, through LMTexture2D and
 * LMTexturePVR with a real GL context, and checks the pixels by drawing them. The tests cover
 * trailing bytes and gzip streams of several members, who deletes the GL texture name, and file
 * URLs. They also check the single log line each refusal writes, special files among them.
 */
#include "textures/LMTexturePVR.h"

#include "textures/LMTexture2D.h"
#include "TextureDrawFixture.h"
#include "PVRFixtures.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// 2 x 2 RGBA pixels, top row first, then a 1 x 1 mipmap level.
const Bytes kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128, 9, 9, 9, 9};
// The colours drawn() must return, in the order of the first four pixels of kPixels.
const std::vector<RGBA> kTopRowFirst = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};

class PVRFiles : public TextureDrawFixture {
protected:
    void TearDown() override
    {
        // The premultiplied-alpha flag is global and one test sets it, so it is reset before the
        // next test.
        LMTexture2D::PVRImagesHavePremultipliedAlpha(false);
        TextureDrawFixture::TearDown();
    }

    std::vector<RGBA> drawn(LMTexture2D& texture)
    {
        texture.setAliasTexParameters();
        texture.drawInRect(RectMake(0, 0, 2, 2));
        // Row y = 1 is read before row y = 0, so the file's first row must land at y = 1 for the
        // result to equal kTopRowFirst.
        return {pixelAt(0, 1), pixelAt(1, 1), pixelAt(0, 0), pixelAt(1, 0)};
    }

    TempDir dir;
    // A 2 x 2 RGBA8888 file whose header states all 20 bytes: 16 for the top level and 4 for the 1
    // x 1 mipmap.
    const Bytes plain = pvr::file({2, 2, pvr::kRGBA8888, 20}, kPixels);
};

TEST_F(PVRFiles, PlainGZipAndLMZFilesGiveTheSameTexture)
{
    const std::string paths[] = {dir.write("a.pvr", plain), dir.write("a.pvr.gz", gzipBytes(plain)),
                                 dir.write("a.PVR.LMZ", lmzFile(plain))};
    for (const std::string& path : paths) {
        LMRef<LMTexture2D> texture = LMTexture2D::textureWithPVRFile(path);
        ASSERT_TRUE(texture) << path;
        EXPECT_EQ(texture->pixelsWide(), 2u);
        EXPECT_EQ(texture->contentSizeInPixels(), SizeMake(2, 2));
        // A 2 x 2 texture is already a power of two, so its content fills it and maxS is 1.
        EXPECT_EQ(texture->maxS(), 1.0f);
        EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatRGBA8888);
        EXPECT_EQ(drawn(*texture), kTopRowFirst) << path;
    }
}

// Bytes after the pixel data the header states are ignored, compressed or not: they are never
// inflated, so a stream cut short there reads as a whole one. A gzip file of several members is
// read as one.
TEST_F(PVRFiles, WhatFollowsTheStatedDataIsIgnored)
{
    const Bytes withTail = joined({plain, patternBytes(64 * 1024)});
    const std::string paths[] = {
        dir.write("tail.pvr", withTail),
        dir.write("tail.pvr.gz", firstHalf(gzipBytes(withTail))),
        dir.write("tail.pvr.lmz", firstHalf(lmzFile(withTail))),
        dir.write("members.pvr.gz", joined({gzipBytes(Bytes(plain.begin(), plain.begin() + 30)),
                                            gzipBytes(Bytes(plain.begin() + 30, plain.end()))})),
    };
    for (const std::string& path : paths) {
        LMRef<LMTexture2D> texture = LMTexture2D::textureWithPVRFile(path);
        ASSERT_TRUE(texture) << path;
        EXPECT_EQ(drawn(*texture), kTopRowFirst) << path;
    }
}

TEST_F(PVRFiles, AReaderThatKeepsNoNameDeletesItsTexture)
{
    LMRef<LMTexturePVR> reader = LMTexturePVR::pvrTextureWithContentsOfFile(dir.write("a.pvr", plain));
    ASSERT_TRUE(reader);
    // Two levels: the 2 x 2 image and its 1 x 1 mipmap, from the stated 20 bytes.
    EXPECT_EQ(reader->numberOfMipmaps(), 2);
    GLuint name = reader->name();
    EXPECT_TRUE(glIsTexture(name));
    reader = nullptr;
    EXPECT_FALSE(glIsTexture(name)) << "a reader that keeps its name deletes the texture";
}

TEST_F(PVRFiles, TheTextureOwnsTheNameTheReaderMade)
{
    LMTexture2D::PVRImagesHavePremultipliedAlpha(true);
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithPVRFile(dir.write("a.pvr", plain));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    GLuint name = texture->name();
    EXPECT_TRUE(glIsTexture(name));
    texture = nullptr;
    // Releasing the texture deletes the name, so the texture took ownership of the name the reader
    // made.
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(PVRFiles, FileURLs)
{
    std::string path = dir.write("with space.pvr", plain);
    // The space is written as %20, which must be decoded to find the file.
    std::string escaped = path.substr(0, path.find(' ')) + "%20" + path.substr(path.find(' ') + 1);
    EXPECT_TRUE(LMTexturePVR::pvrTextureWithContentsOfURL("file://" + escaped));
    EXPECT_TRUE(LMTexturePVR::pvrTextureWithContentsOfURL("file://localhost" + path));
    // Only file URLs are taken: another scheme, or a bare path, answers null.
    EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfURL("http://localhost" + path));
    EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfURL(path));
}

// Every refusal is one log line naming the file and the reason.
TEST_F(PVRFiles, FailuresAnswerNullWithTheReasonLogged)
{
    const Bytes shortHeader(plain.begin(), plain.begin() + 30);
    const uint32_t tooWide = static_cast<uint32_t>(lmCurrentTextureSupport().maxTextureSize) + 1;
    // /dev/zero never ends, so this link under a .pvr.gz name must be refused as not a regular
    // file instead of being inflated.
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.pvr.gz");
    // This driver has no PVRTC, BGRA8888 or NPOT by the names the engine looks for.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(dir.path() / "missing.pvr").string(), "No such file or directory"},
        {(dir.path() / "zero.pvr.gz").string(), "not a regular file"},
        {dir.write("pvrtc.pvr", pvr::file({8, 8, pvr::kPVRTC4, 32})), "this context takes no PVRTC textures"},
        {dir.write("bgra.pvr", pvr::file({2, 2, pvr::kBGRA8888, 16})), "this context takes no BGRA8888 textures"},
        {dir.write("npot.pvr", pvr::file({3, 3, pvr::kRGBA8888, 36})), "its size 3x3 is not a power of two"},
        {dir.write("cut.pvr.gz", Bytes(plain.begin(), plain.end() - 1)), "its header states 20 bytes of pixels, it holds 19"},
        {dir.write("empty.pvr", pvr::file({2, 2, pvr::kRGBA8888, 0})), "its header states no pixel data"},
        {dir.write("short.pvr", shortHeader), "shorter than a PVR header"},
        {dir.write("short.pvr.gz", gzipBytes(shortHeader)), "it ends within its header"},
        {dir.write("short.pvr.lmz", lmzFile(shortHeader)), "it ends within its header"},
        {dir.write("wide.pvr.gz", gzipBytes(pvr::file({tooWide, 1, pvr::kA8, tooWide}))), "is not within the largest texture"},
        // Refused on its header: the stream is cut short just past it, which inflating would find.
        {dir.write("claim.pvr.gz", firstHalf(gzipBytes(pvr::file({1, 1, pvr::kA8, 64u << 20}, patternBytes(64 << 10))))),
         "its header states 67108864 bytes of pixels, which its size cannot hold"},
    };
    // cut.pvr.gz is plain less its last byte, leaving 19 of the 20 pixel bytes. For claim.pvr.gz,
    // 64u << 20 is 67108864, more than a 1 x 1 A8 image's levels can take; the stream is also cut
    // short, so getting the size reason shows the header was judged before inflating.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CaptureLog log;
        EXPECT_FALSE(LMTexture2D::textureWithPVRFile(c.path));
        // Exactly one line, so no refusal is logged twice.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("TexturePVR: cannot load " + c.path + ": ")) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];
    }
}

// Opening a FIFO for reading would wait for a writer that never comes; a regression fails in
// the watchdog's child instead of hanging the run.
TEST_F(PVRFiles, AFIFOIsRefusedAtOnceWhateverItsName)
{
    for (const char* name : {"fifo.pvr", "fifo.pvr.gz", "fifo.pvr.lmz"}) {
        const std::string path = (dir.path() / name).string();
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // The first call need only return within the hang limit, and the second call checks its
        // answer.
        ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)LMTexturePVR::pvrTextureWithContentsOfFile(path));
        CaptureLog log;
        EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfFile(path));
        // The whole line is compared, so the "Lumara: " prefix and the absence of anything after
        // the reason are tested too.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Lumara: TexturePVR: cannot load " + path + ": not a regular file"});
    }
}

} // namespace
