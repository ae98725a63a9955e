/*
 * Tests loading a particle system from a property-list file: which keys end up in which
 * properties, how the texture is found from embedded data or from a file, and which bad inputs
 * make loading fail with a logged reason. The fixture writes each dictionary to system.plist in a
 * unique temporary folder. TearDown deletes that folder and purges the shared texture cache and
 * scheduler. radiusSystem is a complete, valid radius-mode system, and each failure case copies it
 * and changes one key.
 */
#include "../../files/CompressionFixtures.h"
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include "textures/LMTextureCache.h"

#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "foundation/PropertyList.h"
#include "image/Image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A 4 x 4 opaque red PNG, gzip-compressed and base64-encoded.
std::string embeddedRedImage()
{
    // Sixteen opaque red RGBA pixels, in rows of 4 × 4 = 16 bytes.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {255, 0, 0, 255});
    LMRef<Image> image =
        Image::imageWithPixels(4, 4, 8, 32, 16, ColorModel::RGB, kImageAlphaPremultipliedLast, std::move(pixels));
    // The PNG bytes are gzipped first and then base64-encoded, the layout textureImageData is read
    // in.
    return base64Text(gzipBytes(image->pngRepresentation()));
}

class ParticleFileTest : public GLTestFixture {
protected:
    void TearDown() override
    {
        LMTextureCache::purgeSharedTextureCache();
        LMScheduler::purgeSharedScheduler();
        std::filesystem::remove_all(directory_);
        GLTestFixture::TearDown();
    }

    std::string write(const PropertyValue::Dictionary& dictionary)
    {
        std::filesystem::create_directories(directory_);
        const std::string path = directory_ + "/system.plist";
        // A function that returns a value cannot use ASSERT, so a failed write is only recorded
        // and the path is still returned.
        EXPECT_TRUE(writePropertyListFile(PropertyValue(dictionary), path));
        return path;
    }

    // A radius-mode system with an embedded texture whose named file does not exist.
    PropertyValue::Dictionary radiusSystem()
    {
        // Colour keys set single channels, and channels without a key stay 0, so startColorRed
        // 0.75 and startColorAlpha 1 give (0.75, 0, 0, 1).
        return {
            {"maxParticles", 100},
            {"particleLifespan", 2.0},
            {"particleLifespanVariance", 0.5},
            {"angle", 90.0},
            {"duration", -1.0},
            {"blendFuncSource", GL_SRC_ALPHA},
            {"blendFuncDestination", GL_ONE},
            {"startColorRed", 0.75},
            {"startColorAlpha", 1.0},
            {"finishColorVarianceBlue", 0.25},
            {"startParticleSize", 32.0},
            {"finishParticleSize", -1.0},
            {"sourcePositionx", 160.0},
            {"sourcePositiony", 240.0},
            {"sourcePositionVariancex", 7.0},
            {"rotationEnd", 45.0},
            {"emitterType", 1},
            {"maxRadius", 100.0},
            {"maxRadiusVariance", 5.0},
            {"minRadius", 10.0},
            {"rotatePerSecond", 30.0},
            {"gravityx", 99.0}, // a gravity key is not read in radius mode
            {"textureFileName", "embedded-missing.png"},
            {"textureImageData", embeddedRedImage()},
        };
    }

    std::string directory_ = uniqueTempPath("particle-file-test");
};

} // namespace

TEST_F(ParticleFileTest, ReadsEveryKeyAndTheEmbeddedTexture)
{
    CaptureLog log;
    // The embedded texture is used even though textureFileName names a file that does not exist.
    LMRef<LMParticleSystem> system = LMParticleSystem::particleWithFile(write(radiusSystem()));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->totalParticles(), 100u);
    // No key sets the emission rate: it comes out as maxParticles / particleLifespan = 100 / 2 =
    // 50.
    EXPECT_FLOAT_EQ(system->emissionRate(), 50);
    EXPECT_FLOAT_EQ(system->life(), 2);
    EXPECT_FLOAT_EQ(system->lifeVar(), 0.5f);
    EXPECT_FLOAT_EQ(system->angle(), 90);
    // A value of −1 for duration and for finishParticleSize is read as the infinity constant and
    // the start-equals-end constant.
    EXPECT_EQ(system->duration(), kLMParticleDurationInfinity);
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_EQ(system->startColor(), (lmColor4F{0.75f, 0, 0, 1}));
    EXPECT_EQ(system->endColorVar(), (lmColor4F{0, 0, 0.25f, 0}));
    EXPECT_FLOAT_EQ(system->startSize(), 32);
    EXPECT_EQ(system->endSize(), kLMParticleStartSizeEqualToEndSize);
    // The sourcePosition keys set the node's position, while sourcePosition itself stays (0, 0);
    // sourcePositionVariancex gives a posVar x of 7.
    EXPECT_EQ(system->position(), (Point{160, 240}));
    EXPECT_EQ(system->sourcePosition(), (Point{0, 0}));
    EXPECT_EQ(system->posVar(), (Point{7, 0}));
    EXPECT_FLOAT_EQ(system->endSpin(), 45);
    EXPECT_EQ(system->emitterMode(), kLMParticleModeRadius);
    // In radius mode maxRadius feeds the start radius and minRadius the end radius; with no
    // minRadiusVariance key the end variance is 0.
    EXPECT_FLOAT_EQ(system->startRadius(), 100);
    EXPECT_FLOAT_EQ(system->startRadiusVar(), 5);
    EXPECT_FLOAT_EQ(system->endRadius(), 10);
    EXPECT_FLOAT_EQ(system->endRadiusVar(), 0);
    EXPECT_FLOAT_EQ(system->rotatePerSecond(), 30);

    ASSERT_TRUE(system->texture());
    EXPECT_EQ(system->texture()->contentSizeInPixels(), (Size{4, 4}));
    // The embedded texture is cached under the textureFileName key.
    EXPECT_EQ(LMTextureCache::sharedTextureCache()->textureForKey("embedded-missing.png").get(),
              system->texture());
}

TEST_F(ParticleFileTest, GravityKeysAndAFileTexture)
{
    std::filesystem::create_directories(directory_);
    const std::string texturePath = directory_ + "/dot.png";
    LMRef<Image> image = Image::imageWithPixels(2, 2, 8, 32, 8, ColorModel::RGB, kImageAlphaPremultipliedLast,
                                                std::vector<uint8_t>(16, 255));
    ASSERT_TRUE(image->writePNGToFile(texturePath));
    LMRef<LMParticleSystem> system = LMParticleSystem::particleWithFile(write({
        {"maxParticles", 10},
        {"particleLifespan", 4.0},
        {"emitterType", 0},
        {"gravityx", 1.5},
        {"gravityy", -90.0},
        {"speed", 20.0},
        {"speedVariance", 4.0},
        {"radialAcceleration", -3.0},
        {"tangentialAccelVariance", 6.0},
        {"textureFileName", texturePath},
    }));
    ASSERT_TRUE(system);
    // 10 particles over a 4-second life gives 2.5 per second.
    EXPECT_FLOAT_EQ(system->emissionRate(), 2.5f);
    EXPECT_EQ(system->gravity(), (Point{1.5, -90}));
    EXPECT_FLOAT_EQ(system->speed(), 20);
    EXPECT_FLOAT_EQ(system->speedVar(), 4);
    EXPECT_FLOAT_EQ(system->radialAccel(), -3);
    EXPECT_FLOAT_EQ(system->tangentialAccelVar(), 6);
    // A texture loaded from a file is cached under its path.
    EXPECT_EQ(system->texture(), LMTextureCache::sharedTextureCache()->textureForKey(texturePath).get());
}

// A file the system cannot use is refused with its reason logged, never an assertion; an
// embedded texture is held to a small picture, checked before it is inflated or decoded whole.
TEST_F(ParticleFileTest, BadFilesAreRefusedWithTheirOwnTexts)
{
    // A 1025 × 1024 PNG whose rows are all 128 compresses well, so the limit on the picture stops
    // it rather than the limit on the data.
    const std::string pictureAboveTheLimit =
        base64Text(gzipBytes(fixtures::makePng(1025, 1024, 8, 0, std::vector<Bytes>(1024, Bytes(1025, 128)))));
    // One zero byte more than kLMParticleEmbeddedTextureMaxBytes, gzipped; inflating it fails with
    // the same text as data that is not gzip at all.
    const std::string dataAboveTheLimit = base64Text(gzipBytes(Bytes(kLMParticleEmbeddedTextureMaxBytes + 1, 0)));
    struct Case {
        const char* name;
        std::function<void(PropertyValue::Dictionary&)> change;
        const char* text;
    } cases[] = {
        {"emitter type", [](auto& d) { d["emitterType"] = 2; }, "Invalid emitterType in config file"},
        {"no texture", [](auto& d) { d.erase("textureImageData"); }, "LMParticleSystem: Couldn't load texture"},
        {"bad base64", [](auto& d) { d["textureImageData"] = "!!"; },
         "LMParticleSystem: error decoding textureImageData"},
        {"not gzip", [](auto& d) { d["textureImageData"] = base64Text({1, 2, 3, 4, 5, 6}); },
         "LMParticleSystem: error ungzipping textureImageData"},
        {"inflates too far", [&](auto& d) { d["textureImageData"] = dataAboveTheLimit; },
         "LMParticleSystem: error ungzipping textureImageData"},
        {"not an image", [](auto& d) { d["textureImageData"] = base64Text(gzipBytes({1, 2, 3, 4, 5, 6})); },
         "LMParticleSystem: error loading the texture"},
        {"too many pixels", [&](auto& d) { d["textureImageData"] = pictureAboveTheLimit; },
         "LMParticleSystem: error loading the texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the valid radius system and changes one key, so the logged text
        // identifies the step that refused it.
        PropertyValue::Dictionary dictionary = radiusSystem();
        c.change(dictionary);
        const std::string path = write(dictionary);
        CaptureLog log;
        EXPECT_FALSE(LMParticleSystem::particleWithFile(path));
        EXPECT_TRUE(log.contains(c.text));
    }
}

TEST_F(ParticleFileTest, OutOfRangeParticleCountsAreRefused)
{
    // Both −1 and one more than kLMParticleFileMaxParticles are refused.
    for (int64_t count : {int64_t{-1}, static_cast<int64_t>(kLMParticleFileMaxParticles) + 1}) {
        SCOPED_TRACE(count);
        PropertyValue::Dictionary dictionary = radiusSystem();
        dictionary["maxParticles"] = count;
        CaptureLog log;
        EXPECT_FALSE(LMParticleSystem::particleWithFile(write(dictionary)));
    }
}

TEST_F(ParticleFileTest, UnreadableFilesAreNotFound)
{
    std::filesystem::create_directories(directory_);
    const std::string garbage = directory_ + "/garbage.plist";
    FILE* file = std::fopen(garbage.c_str(), "w");
    // The plist is cut off inside a key, so it cannot be parsed.
    std::fputs("<plist><dict><key>maxParticles", file);
    std::fclose(file);
    CaptureLog log;
    EXPECT_FALSE(LMParticleSystem::particleWithFile(garbage));
    const std::string missing = directory_ + "/none.plist";
    EXPECT_FALSE(LMParticleSystem::particleWithFile(missing));
    // There is exactly one line per failure: a file that cannot be parsed and a file that does not
    // exist are both reported as not found, each with its reason in parentheses.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines()[0].starts_with("Particles: file not found: " + garbage + " (")) << log.lines()[0];
    // For the missing file the reason names the failed read and ends with the system's error text.
    EXPECT_TRUE(log.lines()[1].starts_with("Particles: file not found: " + missing + " (cannot read ")) << log.lines()[1];
    EXPECT_TRUE(log.lines()[1].ends_with(": No such file or directory)")) << log.lines()[1];
}
