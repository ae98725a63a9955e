/*
 * Tests how the quad and point particle systems turn particles into vertices, texture coordinates
 * and pixels, and how the preset systems configure themselves. The fixture sets the engine's draw
 * state before each test and purges the shared director, texture cache and scheduler afterwards,
 * so shared objects do not carry over between tests. whiteTexture builds solid textures whose
 * alpha info decides the blend. drawOneRedParticle pins the random source, emits one particle,
 * advances it once and draws it into a cleared framebuffer so that its pixels can be read back.
 * quadFor feeds a hand-built particle straight to updateQuadWithParticle and returns the first
 * quad.
 */
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include "content/particles/LMParticleExamples.h"
#include "content/particles/LMParticleSystemPoint.h"
#include "content/particles/LMParticleSystemQuad.h"
#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "sprites/LMSpriteFrame.h"
#include "textures/LMTextureCache.h"

#include "GLTestFixture.h"
#include "foundation/PropertyList.h"
#include "image/Image.h"

#include <filesystem>
#include <vector>

namespace {

class ParticleRendererTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        setEngineDrawState();
    }
    void TearDown() override
    {
        LMDirector::purgeSharedDirector();
        LMTextureCache::purgeSharedTextureCache();
        LMScheduler::purgeSharedScheduler();
        GLTestFixture::TearDown();
    }

    // An opaque white texture of `side` pixels; `alpha` decides whether it counts as premultiplied.
    static LMRef<LMTexture2D> whiteTexture(int side, ImageAlphaInfo alpha = kImageAlphaNoneSkipLast)
    {
        // The row stride is side × 4 bytes, and every byte is 255, so every pixel is opaque white
        // whatever the alpha info says.
        LMRef<Image> image = Image::imageWithPixels(side, side, 8, 32, side * 4, ColorModel::RGB, alpha,
                                                    std::vector<uint8_t>(side * side * 4, 255));
        return LMTexture2D::textureWithImage(image.get());
    }

    // One red particle of 16 pixels in the middle of the framebuffer, updated and drawn once.
    template <class System>
    void drawOneRedParticle(System& system)
    {
        system.setTexture(whiteTexture(8).get());
        // With a random source fixed at kRandomMiddle every attribute keeps its base value, so the
        // particle is exactly 16 pixels wide and sits at (32, 32).
        system.setRandomSource([] { return kRandomMiddle; });
        system.setLife(10);
        system.setStartSize(16);
        system.setEndSize(kLMParticleStartSizeEqualToEndSize);
        system.setStartColor({1, 0, 0, 1});
        system.setEndColor({1, 0, 0, 1});
        system.setPosition({32, 32});
        // ASSERT inside a void helper returns only from the helper, so the caller's pixel checks
        // still run after a failed addParticle.
        ASSERT_TRUE(system.addParticle());
        // The update before drawing is required: drawing particles that were added but never
        // updated asserts, as a later test shows.
        system.update(0.0625f);
        setPixelProjection();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        system.visit();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

lmV2F_C4B_T2F_Quad quadFor(LMParticleSystemQuad& system, float size, float rotation, lmColor4F color)
{
    // Value-initialised, so the position and every other field are 0; only size, rotation and
    // colour are set.
    sLMParticle particle{};
    particle.size = size;
    particle.rotation = rotation;
    particle.color = color;
    system.updateQuadWithParticle(&particle, {100, 100});
    return system.quads()[0];
}

void expectVertex(lmVertex2F actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4);
    EXPECT_NEAR(actual.y, y, 1e-4);
}

} // namespace

TEST_F(ParticleRendererTest, QuadIndicesMakeTwoTrianglesPerParticle)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(3);
    const std::vector<GLushort> indices(system->indices(), system->indices() + 18);
    // Particle k owns vertices 4k to 4k+3 and two triangles, (4k, 4k+1, 4k+2) and (4k+3, 4k+2,
    // 4k+1), which share the edge between 4k+1 and 4k+2.
    EXPECT_EQ(indices, (std::vector<GLushort>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9}));
}

TEST_F(ParticleRendererTest, QuadSystemsBeyondSixteenBitIndicesAreRefused)
{
    CaptureLog log;
    // kLMParticleQuadMaxParticles is the largest count accepted; one more returns null instead of
    // asserting.
    EXPECT_FALSE(LMParticleSystemQuad::particleWithTotalParticles(kLMParticleQuadMaxParticles + 1));
    EXPECT_TRUE(LMParticleSystemQuad::particleWithTotalParticles(kLMParticleQuadMaxParticles));
}

TEST_F(ParticleRendererTest, QuadCornersAndColour)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(1);
    const lmV2F_C4B_T2F_Quad upright = quadFor(*system, 10, 0, {0.999f, 0.5f, 0, 1});
    // The corners lie half the size away on each side of (100, 100): 100 ± 5.
    expectVertex(upright.bl.vertices, 95, 95);
    expectVertex(upright.br.vertices, 105, 95);
    expectVertex(upright.tl.vertices, 95, 105);
    expectVertex(upright.tr.vertices, 105, 105);
    // Colour bytes are truncated, not rounded: 0.999 × 255 = 254.7 gives 254, and 0.5 × 255 =
    // 127.5 gives 127.
    EXPECT_EQ(upright.bl.colors, (lmColor4B{254, 127, 0, 255}));
    EXPECT_EQ(upright.tr.colors, upright.bl.colors);

    // A quarter turn clockwise carries the bottom-left corner to the top-left.
    const lmV2F_C4B_T2F_Quad turned = quadFor(*system, 10, 90, {1, 1, 1, 1});
    // Rotation is in degrees and clockwise, so each corner moves one place round: bl to tl, br to
    // bl, tr to br, and tl to tr.
    expectVertex(turned.bl.vertices, 95, 105);
    expectVertex(turned.br.vertices, 95, 95);
    expectVertex(turned.tr.vertices, 105, 95);
    expectVertex(turned.tl.vertices, 105, 105);
}

TEST_F(ParticleRendererTest, TextureCoordinatesAndBlendFollowTheTexture)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(2);
    LMRef<LMTexture2D> texture = whiteTexture(16);
    system->setTexture(texture.get());
    // An opaque texture whose alpha is not premultiplied gets SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // With no rectangle the whole texture is used, with v running from 1 at the bottom to 0 at the
    // top; every quad gets these coordinates, including the second one checked here.
    EXPECT_EQ(system->quads()[1].bl.texCoords, (lmTex2F{0, 1}));
    EXPECT_EQ(system->quads()[1].tr.texCoords, (lmTex2F{1, 0}));

    // The same texture again keeps the blend but still takes the new rectangle.
    system->setBlendFunc({GL_ONE, GL_ONE});
    system->setTexture(texture.get(), RectMake(4, 8, 8, 4));
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_ONE, GL_ONE}));
    const lmV2F_C4B_T2F_Quad& quad = system->quads()[0];
    // The rectangle (4, 8, 8, 4) on a 16-pixel texture gives u from 4/16 = 0.25 to 12/16 = 0.75,
    // and v from 8/16 = 0.5 at the top to 12/16 = 0.75 at the bottom.
    EXPECT_EQ(quad.bl.texCoords, (lmTex2F{0.25f, 0.75f}));
    EXPECT_EQ(quad.br.texCoords, (lmTex2F{0.75f, 0.75f}));
    EXPECT_EQ(quad.tl.texCoords, (lmTex2F{0.25f, 0.5f}));
    EXPECT_EQ(quad.tr.texCoords, (lmTex2F{0.75f, 0.5f}));
}

TEST_F(ParticleRendererTest, DisplayFrameTakesTheWholeTextureOfAFrameWithoutOffset)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(1);
    LMRef<LMTexture2D> first = whiteTexture(16);
    LMRef<LMTexture2D> sheet = whiteTexture(16);
    // first only sets up a sub-rectangle that the display frame below must replace.
    system->setTexture(first.get(), RectMake(4, 8, 8, 4));

    // Another texture: all of it, whatever the frame's rectangle.
    system->setDisplayFrame(LMSpriteFrame::frameWithTexture(sheet.get(), RectMake(4, 4, 8, 8)).get());
    EXPECT_EQ(system->texture(), sheet.get());
    // The frame's (4, 4, 8, 8) rectangle is ignored: the coordinates span the whole sheet.
    EXPECT_EQ(system->quads()[0].bl.texCoords, (lmTex2F{0, 1}));
    EXPECT_EQ(system->quads()[0].tr.texCoords, (lmTex2F{1, 0}));

    // The same texture: nothing changes.
    system->setTexture(sheet.get(), RectMake(4, 8, 8, 4));
    system->setDisplayFrame(LMSpriteFrame::frameWithTexture(sheet.get(), RectMake(0, 0, 16, 16)).get());
    // These are still the coordinates of the (4, 8, 8, 4) rectangle set just before, not those of
    // the frame's full 16 × 16 rectangle.
    EXPECT_EQ(system->quads()[0].bl.texCoords, (lmTex2F{0.25f, 0.75f}));

    LMRef<LMSpriteFrame> trimmed =
        LMSpriteFrame::frameWithTexture(first.get(), RectMake(0, 0, 8, 8), false, {1, 0}, {10, 8});
    EXPECT_LM_ASSERT(system->setDisplayFrame(trimmed.get()), "QuadParticle only supports SpriteFrames with no offsets");
    EXPECT_EQ(system->texture(), sheet.get());
}

TEST_F(ParticleRendererTest, QuadSystemDrawsItsParticles)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(4);
    drawOneRedParticle(*system);
    // The 16-pixel quad centred on (32, 32) covers 24 to 40 on both axes: (25, 38) is inside it,
    // while x 20 and y 44 are outside and stay cleared.
    EXPECT_EQ(pixelAt(32, 32), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(25, 38), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(20, 32), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(32, 44), (RGBA{0, 0, 0, 0}));
}

TEST_F(ParticleRendererTest, PointSystemDrawsSizedSprites)
{
    LMRef<LMParticleSystemPoint> system = LMParticleSystemPoint::particleWithTotalParticles(4);
    drawOneRedParticle(*system);
    // The point vertex carries the size itself instead of four corners.
    EXPECT_EQ(system->vertices()[0].size, 16);
    EXPECT_EQ(pixelAt(32, 32), (RGBA{255, 0, 0, 255}));
    // The point sprite also spans 24 to 40 around (32, 32), so (26, 37) is red.
    EXPECT_EQ(pixelAt(26, 37), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(20, 32), (RGBA{0, 0, 0, 0}));
    // After drawing, the test expects the texture-coordinate array still enabled and point sprites
    // switched off again.
    GLboolean textureArray = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &textureArray);
    EXPECT_TRUE(textureArray);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_OES));
}

TEST_F(ParticleRendererTest, PointSystemRefusesSpinAndLargeSizes)
{
    LMRef<LMParticleSystemPoint> system = LMParticleSystemPoint::particleWithTotalParticles(1);
    // Sizes must lie in 0..64 and spin must stay zero; −2 is refused, yet
    // kLMParticleStartSizeEqualToEndSize is still accepted as the end size further down.
    EXPECT_LM_ASSERT(system->setStartSize(65), "PointParticleSystem only supports 0 <= size <= 64");
    EXPECT_LM_ASSERT(system->setEndSize(-2), "PointParticleSystem only supports 0 <= size <= 64");
    EXPECT_LM_ASSERT(system->setStartSpin(1), "PointParticleSystem doesn't support spinning");
    EXPECT_LM_ASSERT(system->setEndSpinVar(-1), "PointParticleSystem doesn't support spinning");
    system->setEndSize(kLMParticleStartSizeEqualToEndSize);
    system->setStartSize(64);
    system->setStartSpin(0);
    EXPECT_EQ(system->endSize(), kLMParticleStartSizeEqualToEndSize);
    EXPECT_EQ(system->startSize(), 64);
}

TEST_F(ParticleRendererTest, PresetsConfigureThemselvesForTheWindow)
{
    // The view is set before any preset is built, because the expected positions below come from
    // its 320 × 480 size.
    LMRef<EAGLView> view = EAGLView::viewWithFrame(RectMake(0, 0, 320, 480));
    LMDirector::sharedDirector()->setOpenGLView(view.get());
    // Every x is the window's centre, 160; fire and smoke sit near the bottom, rain sits at the
    // top edge and snow 10 pixels above it; only fire, sun, galaxy, flower and meteor blend
    // additively.
    struct Case {
        const char* name;
        LMRef<LMParticlePresetSystem> system;
        uint64_t count;
        float rate;
        Point position, posVar;
        bool additive;
    } cases[] = {
        {"fireworks", LMParticleFireworks::node(), 1500, 1500 / 3.5f, {160, 240}, {0, 0}, false},
        {"fire", LMParticleFire::node(), 250, 250 / 3.f, {160, 60}, {40, 20}, true},
        {"sun", LMParticleSun::node(), 350, 350, {160, 240}, {0, 0}, true},
        {"galaxy", LMParticleGalaxy::node(), 200, 50, {160, 240}, {0, 0}, true},
        {"flower", LMParticleFlower::node(), 250, 62.5f, {160, 240}, {0, 0}, true},
        {"meteor", LMParticleMeteor::node(), 150, 75, {160, 240}, {0, 0}, true},
        {"spiral", LMParticleSpiral::node(), 500, 500 / 12.f, {160, 240}, {0, 0}, false},
        {"explosion", LMParticleExplosion::node(), 700, 140, {160, 240}, {0, 0}, false},
        {"smoke", LMParticleSmoke::node(), 200, 50, {160, 0}, {20, 0}, false},
        {"snow", LMParticleSnow::node(), 700, 10, {160, 490}, {160, 0}, false},
        {"rain", LMParticleRain::node(), 1000, 20, {160, 480}, {160, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.system);
        EXPECT_EQ(c.system->totalParticles(), c.count);
        EXPECT_FLOAT_EQ(c.system->emissionRate(), c.rate);
        EXPECT_EQ(c.system->position(), c.position);
        EXPECT_EQ(c.system->posVar(), c.posVar);
        EXPECT_EQ(c.system->blendAdditive(), c.additive);
        EXPECT_EQ(c.system->emitterMode(), kLMParticleModeGravity);
        EXPECT_EQ(c.system->endSize(), kLMParticleStartSizeEqualToEndSize);
    }
    // The indices follow the table: 1 is fire, 3 galaxy, 5 meteor and 9 snow.
    EXPECT_EQ(cases[1].system->startColor(), (lmColor4F{0.76f, 0.25f, 0.12f, 1}));
    EXPECT_EQ(cases[5].system->gravity(), (Point{-200, 200}));
    EXPECT_FLOAT_EQ(cases[3].system->radialAccel(), -80);
    EXPECT_FLOAT_EQ(cases[9].system->tangentialAccelVar(), 1);
}

TEST_F(ParticleRendererTest, ExplosionStopsAfterATenthOfASecondAndStays)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<LMParticleExplosion> explosion = LMParticleExplosion::node();
    parent->addChild(explosion.get());
    // The explosion is still emitting after 0.0625 s and has stopped by 0.125 s, so its duration
    // ends between the two, while the particles it made remain.
    explosion->update(0.0625f);
    EXPECT_TRUE(explosion->active());
    explosion->update(0.0625f);
    EXPECT_FALSE(explosion->active());
    EXPECT_GT(explosion->particleCount(), 0u);
    // 200 more frames of 0.0625 s make 12.5 s, enough for every particle to die; without
    // auto-removal the explosion stays attached to its parent.
    for (int i = 0; i < 200; i++)
        explosion->update(0.0625f);
    EXPECT_EQ(explosion->particleCount(), 0u);
    EXPECT_EQ(explosion->parent(), parent.get());
    parent->removeAllChildrenWithCleanup(true);
}

TEST_F(ParticleRendererTest, DrawingParticlesNotYetUpdatedIsRefused)
{
    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithTotalParticles(2);
    // Drawing straight after addParticle, with no update in between, asserts.
    system->addParticle();
    EXPECT_LM_ASSERT(system->draw(), "Abnormal error in particle quad");
}

TEST_F(ParticleRendererTest, QuadSystemFromAFileShowsItsWholeTexture)
{
    const std::string directory = uniqueTempPath("particle-quad-file-test");
    std::filesystem::create_directories(directory);
    LMRef<Image> image = Image::imageWithPixels(4, 4, 8, 32, 16, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                std::vector<uint8_t>(64, 255));
    ASSERT_TRUE(image->writePNGToFile(directory + "/dot.png"));
    const PropertyValue::Dictionary dictionary{
        {"maxParticles", 3}, {"particleLifespan", 1.0}, {"textureFileName", directory + "/dot.png"}};
    ASSERT_TRUE(writePropertyListFile(PropertyValue(dictionary), directory + "/quad.plist"));

    LMRef<LMParticleSystemQuad> system = LMParticleSystemQuad::particleWithFile(directory + "/quad.plist");
    // The directory is deleted straight after loading, so the checks below see only what the
    // system had already read.
    std::filesystem::remove_all(directory);
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->texture());
    // The last quad, index 2, also covers the whole 4 × 4 texture.
    EXPECT_EQ(system->quads()[2].bl.texCoords, (lmTex2F{0, 1}));
    EXPECT_EQ(system->quads()[2].tr.texCoords, (lmTex2F{1, 0}));
}
