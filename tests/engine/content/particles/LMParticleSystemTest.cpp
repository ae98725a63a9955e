/*
 * Tests the particle system's update loop through RecordingSystem, a test subclass. The tests
 * cover emission timing, the full and stopped states, how each particle draws its attributes from
 * base plus variance, motion in both emitter modes, position types, auto-removal and the
 * properties guarded by mode. emitter builds a system with a given storage, rate and life and an
 * infinite duration, and run repeats update with a fixed step. The expected values are traced by
 * hand from the rules the cases show, for example that each particle spends one 1/rate interval of
 * the emission counter.
 */
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include "nodes/LMNode.h"

#include <cmath>
#include <numbers>

namespace {

// A gravity-mode system that emits at `rate` particles of `life` seconds, all drawn at r = 0.
LMRef<RecordingSystem> emitter(uint64_t capacity, float rate, float life)
{
    LMRef<RecordingSystem> system = RecordingSystem::make(capacity);
    system->setEmissionRate(rate);
    system->setLife(life);
    system->setDuration(kLMParticleDurationInfinity);
    return system;
}

void run(LMParticleSystem& system, float dt, int frames)
{
    for (int i = 0; i < frames; i++)
        system.update(dt);
}

} // namespace

TEST_F(ParticleTest, EmissionSpendsWholeIntervalsAndKeepsTheRest)
{
    // Each particle spends one interval of 1/rate, and only while the counter is strictly greater
    // than it: at rate 10 and dt 0.25 the counter goes 0.25 → 0.15 → 0.05 after two particles; at
    // rate 8, eight frames of 0.0625 emit at frames 3, 5 and 7 and end at 0.125, equal to the
    // interval.
    struct Case {
        float rate;
        float dt;
        int frames;
        uint64_t emitted;
        float left;
    } cases[] = {
        {10, 0.25f, 1, 2, 0.05f},
        {4, 0.25f, 1, 0, 0.25f}, // a counter equal to one interval is not yet spent
        {4, 0.25f, 2, 1, 0.25f},
        {8, 0.0625f, 8, 3, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " frames " << c.frames);
        LMRef<RecordingSystem> system = emitter(100, c.rate, 10);
        run(*system, c.dt, c.frames);
        EXPECT_EQ(system->particleCount(), c.emitted);
        EXPECT_NEAR(system->emitCounter(), c.left, 1e-6);
        // Every emitted particle is still alive (life 10 s) and drawn, and particleIdx matches the
        // count.
        EXPECT_EQ(system->drawn.size(), c.emitted);
        EXPECT_EQ(system->particleIdx(), c.emitted);
    }
}

TEST_F(ParticleTest, FullSystemPausesEmissionUntilParticlesDie)
{
    LMRef<RecordingSystem> system = emitter(10, 100, 1);
    // 0.5 s at 100 per second would make 50 particles; the storage caps it at 10.
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), 10u);
    EXPECT_TRUE(system->isFull());
    EXPECT_FALSE(system->addParticle());

    system->update(0.75f); // every particle dies; nothing is emitted while full
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_TRUE(system->drawn.empty());

    // 0.0625 s alone at 100 per second is about 6 particles, so reaching 10 shows that time passed
    // while full was kept on the counter.
    system->update(0.0625f);
    EXPECT_EQ(system->particleCount(), 10u);
}

TEST_F(ParticleTest, DurationStopsEmissionButParticlesLiveOn)
{
    LMRef<RecordingSystem> system = emitter(100, 32, 4);
    system->setDuration(0.1f);
    // At 32 per second one interval is 0.03125, so 0.0625 s emits one particle and leaves a
    // counter equal to the interval.
    system->update(0.0625f);
    EXPECT_TRUE(system->active());
    const uint64_t emitted = system->particleCount();
    EXPECT_EQ(emitted, 1u);

    // This step crosses the 0.1 s duration: particles are still emitted in it, then emission stops
    // with elapsed held at exactly 0.1 and the counter cleared.
    system->update(0.0625f);
    EXPECT_FALSE(system->active());
    EXPECT_FLOAT_EQ(system->elapsed(), 0.1f);
    EXPECT_EQ(system->emitCounter(), 0);
    const uint64_t afterStop = system->particleCount();
    system->update(0.0625f);
    EXPECT_EQ(system->particleCount(), afterStop);
    EXPECT_GT(afterStop, emitted);
}

TEST_F(ParticleTest, ResetDropsLiveParticlesAtTheNextUpdate)
{
    LMRef<RecordingSystem> system = emitter(100, 16, 4);
    system->update(0.25f);
    // stopSystem alone keeps the live particles; resetSystem is what drops them, at the next
    // update.
    system->stopSystem();
    ASSERT_GT(system->particleCount(), 0u);
    system->resetSystem();
    EXPECT_TRUE(system->active());
    system->update(0.03125f); // shorter than one interval: nothing new
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_EQ(system->postSteps, 2);
}

TEST_F(ParticleTest, EmissionDrawsEveryAttributeFromBaseAndVariance)
{
    // kRandomMiddle leaves every value at its base, and kRandomLowest takes base − variance: life
    // 2 − 1, size 8 − 2, end size 4 − 2, spin 10 − 10 and red 0.5 − 0.25.
    struct Case {
        long random;
        float life, size, endSize, spin, red;
    } cases[] = {
        {kRandomMiddle, 2, 8, 4, 10, 0.5f},
        {kRandomLowest, 1, 6, 2, 0, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random);
        LMRef<RecordingSystem> system = RecordingSystem::make(4, c.random);
        system->setLife(2);
        system->setLifeVar(1);
        system->setStartSize(8);
        system->setStartSizeVar(2);
        system->setEndSize(4);
        system->setEndSizeVar(2);
        system->setStartSpin(10);
        system->setStartSpinVar(10);
        system->setStartColor({0.5f, 0, 0, 1});
        system->setStartColorVar({0.25f, 1, 0, 1}); // green and alpha clamp to 0..1
        ASSERT_TRUE(system->addParticle());
        const sLMParticle& p = system->particles()[0];
        EXPECT_FLOAT_EQ(p.timeToLive, c.life);
        EXPECT_FLOAT_EQ(p.size, c.size);
        // deltaSize spreads the size change over the life, for example (4 − 8) / 2 = −2 per second
        // in the middle case.
        EXPECT_FLOAT_EQ(p.deltaSize, (c.endSize - c.size) / c.life);
        EXPECT_FLOAT_EQ(p.rotation, c.spin);
        EXPECT_FLOAT_EQ(p.color.r, c.red);
        EXPECT_FLOAT_EQ(p.color.g, 0);
        EXPECT_GE(p.color.a, 0);
        EXPECT_LE(p.color.a, 1);
    }
}

TEST_F(ParticleTest, EndSizeMinusOneKeepsTheStartSize)
{
    LMRef<RecordingSystem> system = emitter(4, 1, 4);
    system->setStartSize(8);
    system->setEndSize(kLMParticleStartSizeEqualToEndSize);
    // With the end size at −1 the size stays constant through 2 s of updates, even with an end
    // variance set.
    system->setEndSizeVar(5);
    system->addParticle();
    run(*system, 0.25f, 8);
    EXPECT_EQ(system->particles()[0].size, 8);
}

TEST_F(ParticleTest, SpinTurnsFromTheStartSpinToTheEndSpinOverTheLife)
{
    LMRef<RecordingSystem> system = emitter(1, 1, 2);
    system->setStartSpin(10);
    system->setEndSpin(50);
    system->addParticle();
    run(*system, 0.25f, 2);
    // 10 + (50 - 10) / 2 s x 0.5 s
    EXPECT_FLOAT_EQ(system->particles()[0].rotation, 20);
}

TEST_F(ParticleTest, GravityModeMotion)
{
    // The gravity case updates velocity before position: after frame k the y velocity is −90 × k /
    // 16, and the position gains velocity × 1/16 each frame, so 16 frames give −90 × (1 + … + 16)
    // / 256 = −90 × 17 / 32.
    struct Case {
        const char* name;
        double scale;
        Point gravity;
        float speed, angle, radial, tangential;
        float dt;
        int frames;
        Point dir, pos;
    } cases[] = {
        {"gravity", 1, {0, -90}, 0, 0, 0, 0, 0.0625f, 16, {0, -90}, {0, -90 * 17 / 32.0}},
        {"gravity at scale 2", 2, {0, -90}, 0, 0, 0, 0, 0.0625f, 16, {0, -180}, {0, -180 * 17 / 32.0}},
        {"speed upwards", 1, {0, 0}, 10, 90, 0, 0, 0.25f, 4, {0, 10}, {0, 10}},
        {"speed at scale 2", 2, {0, 0}, 10, 0, 0, 0, 0.25f, 4, {20, 0}, {20, 0}},
        // No direction at the origin, so radial acceleration starts with the second frame.
        {"radial", 1, {0, 0}, 8, 0, 16, 0, 0.25f, 4, {20, 0}, {14, 0}},
        {"tangential", 1, {0, 0}, 8, 0, 0, 16, 0.5f, 2, {8, 8}, {8, 4}},
        // Moving up, the tangential push is to the left: (-n.y, n.x) x 16 = (-16, 0).
        {"tangential upwards", 1, {0, 0}, 8, 90, 0, 16, 0.5f, 2, {-8, 8}, {-4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The global content scale is set for every case, so the scale-1 cases do not inherit 2
        // from an earlier case; gravity and speed come out multiplied by it.
        lmContentScaleFactor = c.scale;
        LMRef<RecordingSystem> system = emitter(1, 1, 100);
        system->setGravity(c.gravity);
        system->setSpeed(c.speed);
        system->setAngle(c.angle);
        system->setRadialAccel(c.radial);
        system->setTangentialAccel(c.tangential);
        system->addParticle();
        // In the radial case the x velocity goes 8, 12, 16, 20 over the four frames, and the
        // position 2, 5, 9, 14.
        run(*system, c.dt, c.frames);
        const sLMParticle& p = system->particles()[0];
        EXPECT_NEAR(p.mode.A.dir.x, c.dir.x, 1e-4);
        EXPECT_NEAR(p.mode.A.dir.y, c.dir.y, 1e-4);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_NEAR(system->drawn[0].x, c.pos.x, 1e-4);
        EXPECT_NEAR(system->drawn[0].y, c.pos.y, 1e-4);
    }
}

TEST_F(ParticleTest, RadiusModeMotion)
{
    // The drawn position is the radius times (−cos, −sin) of the angle: after 1 s, 0° + 90° gives
    // (0, −10), 180° gives (10, 0), and a radius shrinking from 10 to 0 over 2 s is 5 at 1 s.
    struct Case {
        const char* name;
        float angle, rotate, startRadius, endRadius, life;
        Point pos;
        float radius;
    } cases[] = {
        {"keeps its radius", 0, 90, 10, kLMParticleStartRadiusEqualToEndRadius, 4, {0, -10}, 10},
        {"shrinks", 0, 90, 10, 0, 2, {0, -5}, 5},
        {"opposite the direction", 180, 0, 10, kLMParticleStartRadiusEqualToEndRadius, 4, {10, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMRef<RecordingSystem> system = emitter(1, 1, c.life);
        system->setEmitterMode(kLMParticleModeRadius);
        system->setAngle(c.angle);
        system->setRotatePerSecond(c.rotate);
        system->setStartRadius(c.startRadius);
        system->setEndRadius(c.endRadius);
        system->addParticle();
        run(*system, 0.25f, 4);
        const sLMParticle& p = system->particles()[0];
        EXPECT_NEAR(p.mode.B.radius, c.radius, 1e-4);
        // The angle is kept in radians: after exactly 1 s it is the start angle plus one second of
        // rotatePerSecond, converted from degrees.
        EXPECT_NEAR(p.mode.B.angle, (c.angle + c.rotate) * std::numbers::pi / 180, 1e-5);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_NEAR(system->drawn[0].x, c.pos.x, 1e-4);
        EXPECT_NEAR(system->drawn[0].y, c.pos.y, 1e-4);
    }
}

TEST_F(ParticleTest, PositionTypesDecideWhatParticlesFollow)
{
    // After the system or its parent moves by 10, free particles are drawn at −10 either way,
    // relative ones follow the parent but not the system, and grouped ones follow the system
    // either way.
    struct Case {
        int32_t type;
        bool moveParent;
        double drawnX;
    } cases[] = {
        {kLMPositionTypeFree, false, -10},    {kLMPositionTypeFree, true, -10},
        {kLMPositionTypeRelative, false, -10}, {kLMPositionTypeRelative, true, 0},
        {kLMPositionTypeGrouped, false, 0},   {kLMPositionTypeGrouped, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " parent moved " << c.moveParent);
        LMRef<LMNode> parent = LMNode::node();
        LMRef<RecordingSystem> system = emitter(1, 1, 100);
        parent->addChild(system.get());
        system->setPositionType(c.type);
        system->addParticle();
        (c.moveParent ? static_cast<LMNode*>(parent.get()) : system.get())->setPosition({10, 0});
        system->update(0.0625f);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_DOUBLE_EQ(system->drawn[0].x, c.drawnX);
        parent->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfWhenAsked)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<RecordingSystem> system = emitter(4, 8, 0.5f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system.get());
    // At 8 per second, 0.25 s takes the counter from 0.25 to 0.125 after one particle, and that
    // remainder is not spent.
    system->update(0.25f);
    ASSERT_EQ(system->particleCount(), 1u);
    system->stopSystem();
    system->update(0.5f); // the last particle dies and the system leaves its parent
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_EQ(system->parent(), nullptr);
    EXPECT_EQ(system->postSteps, 1); // none after the removal
}

TEST_F(ParticleTest, SystemWithoutAutoRemovalStaysAfterItsLastParticle)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<RecordingSystem> system = emitter(4, 4, 0.5f);
    parent->addChild(system.get());
    system->update(0.5f);
    system->stopSystem();
    // At 4 per second the first update emits one particle, whose 0.5 s life runs out in this
    // update, leaving the system empty but still attached to its parent.
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_EQ(system->parent(), parent.get());
    parent->removeAllChildrenWithCleanup(true);
}

TEST_F(ParticleTest, TotalParticlesNeverExceedsTheStorage)
{
    LMRef<RecordingSystem> system = emitter(4, 1000, 10);
    // Requests above the storage allocated at make are clamped to it.
    system->setTotalParticles(100);
    EXPECT_EQ(system->totalParticles(), 4u);
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), 4u);
    // Lowering the total keeps the four particles already alive (life 10 s) instead of dropping
    // them.
    system->setTotalParticles(2);
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), 4u);
}

TEST_F(ParticleTest, BlendFollowsTextureAlphaAndAdditiveFlag)
{
    LMRef<RecordingSystem> system = RecordingSystem::make(1);
    // Without a texture the blend is ONE, ONE_MINUS_SRC_ALPHA; additive switches it to SRC_ALPHA,
    // ONE, and turning additive off restores the first pair.
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->blendAdditive());
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    system->setBlendAdditive(false);
    EXPECT_EQ(system->blendFunc(), (lmBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(ParticleTest, ModePropertiesAssertInTheOtherMode)
{
    LMRef<RecordingSystem> system = RecordingSystem::make(1);
    // The system starts in gravity mode, so the radius properties assert until the mode is
    // switched, and after that the gravity ones assert.
    EXPECT_LM_ASSERT(system->startRadius(), "Particle Mode should be Radius");
    EXPECT_LM_ASSERT(system->setRotatePerSecondVar(1), "Particle Mode should be Radius");
    system->setEmitterMode(kLMParticleModeRadius);
    EXPECT_LM_ASSERT(system->gravity(), "Particle Mode should be Gravity");
    EXPECT_LM_ASSERT(system->setSpeed(1), "Particle Mode should be Gravity");
}

TEST_F(ParticleTest, BareInitIsRefused)
{
    // The plain init, with no particle count, asserts.
    EXPECT_LM_ASSERT(RecordingSystem::make(1)->init(), "LMParticleSystem: Init not supported.");
}
