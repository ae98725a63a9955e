#include "textures/LMTexturePVR.h"

#include "textures/LMTexture2D.h"
#include "TextureDrawFixture.h"
#include "PVRFixtures.h"

namespace {

// 2 x 2 RGBA pixels, top row first, then a 1 x 1 mipmap level.
const Bytes kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128, 9, 9, 9, 9};
const std::vector<RGBA> kTopRowFirst = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};

class PVRFiles : public TextureDrawFixture {
protected:
    void TearDown() override
    {
        LMTexture2D::PVRImagesHavePremultipliedAlpha(false);
        TextureDrawFixture::TearDown();
    }

    std::vector<RGBA> drawn(LMTexture2D& texture)
    {
        texture.setAliasTexParameters();
        texture.drawInRect(RectMake(0, 0, 2, 2));
        return {pixelAt(0, 1), pixelAt(1, 1), pixelAt(0, 0), pixelAt(1, 0)};
    }

    TempDir dir;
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
        EXPECT_EQ(texture->maxS(), 1.0f);
        EXPECT_EQ(texture->pixelFormat(), kLMPixelFormatRGBA8888);
        EXPECT_EQ(drawn(*texture), kTopRowFirst) << path;
    }
}

TEST_F(PVRFiles, AReaderThatKeepsNoNameDeletesItsTexture)
{
    LMRef<LMTexturePVR> reader = LMTexturePVR::pvrTextureWithContentsOfFile(dir.write("a.pvr", plain));
    ASSERT_TRUE(reader);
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
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(PVRFiles, FileURLs)
{
    std::string path = dir.write("with space.pvr", plain);
    std::string escaped = path.substr(0, path.find(' ')) + "%20" + path.substr(path.find(' ') + 1);
    EXPECT_TRUE(LMTexturePVR::pvrTextureWithContentsOfURL("file://" + escaped));
    EXPECT_TRUE(LMTexturePVR::pvrTextureWithContentsOfURL("file://localhost" + path));
    EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfURL("http://localhost" + path));
    EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfURL(path));
}

TEST_F(PVRFiles, FailuresAnswerNull)
{
    // This driver has no PVRTC, BGRA8888 or NPOT by the names the engine looks for.
    const std::string paths[] = {
        (dir.path() / "missing.pvr").string(),
        dir.write("pvrtc.pvr", pvr::file({8, 8, pvr::kPVRTC4, 32})),
        dir.write("bgra.pvr", pvr::file({2, 2, pvr::kBGRA8888, 16})),
        dir.write("npot.pvr", pvr::file({3, 3, pvr::kRGBA8888, 36})),
        dir.write("corrupt.pvr.gz", Bytes(plain.begin(), plain.end() - 1)),
        dir.write("empty.pvr", pvr::file({2, 2, pvr::kRGBA8888, 0})),
    };
    for (const std::string& path : paths) {
        EXPECT_FALSE(LMTexturePVR::pvrTextureWithContentsOfFile(path)) << path;
        EXPECT_FALSE(LMTexture2D::textureWithPVRFile(path)) << path;
    }
}

} // namespace
