/*
 * Defines the ready-made particle effects. Each class's node() runs init, and init calls
 * initWithTotalParticles with the preset's count. That method copies one LMParticlePreset table
 * entry into the quad system's fields and places the emitter from fractions of the director's
 * window size plus offsets. Every preset shares the same texture.
 */
#include "content/particles/LMParticleExamples.h"

#include "director/LMDirector.h"
#include "textures/LMTextureCache.h"

namespace {

using Additive = LMParticlePreset::Additive;
// Duration value for effects that emit until stopped.
constexpr float kForever = kLMParticleDurationInfinity;
constexpr Point kCentre{0.5, 0.5};
constexpr Point kNone{0, 0};
constexpr lmColor4F kClear{0, 0, 0, 0};
constexpr lmColor4F kBlack{0, 0, 0, 1};
constexpr lmColor4F kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr lmColor4F kFireColor{0.76f, 0.25f, 0.12f, 1};

// Maps a window fraction plus an offset to points. Fire's {0.5, 0} + {0, 60} in a 480 × 320 window
// gives (240, 60).
Point windowPoint(Point ofWindow, Point offset, Size window)
{
    return {ofWindow.x * window.width + offset.x, ofWindow.y * window.height + offset.y};
}

} // namespace

bool LMParticlePresetSystem::init()
{
    // Uses the preset's count; calling initWithTotalParticles directly applies the same values to
    // another count.
    return initWithTotalParticles(preset_.count);
}

bool LMParticlePresetSystem::initWithTotalParticles(uint64_t numberOfParticles)
{
    if (!LMParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    const LMParticlePreset& p = preset_;
    // Additive::First switches on additive blending straight after the base set-up and before the
    // texture. Additive::Last waits until the texture is set.
    if (p.additive == Additive::First)
        setBlendAdditive(true);
    duration_ = p.duration;
    // Gravity mode must be set before the setters below, because each of them asserts that the
    // system is in gravity mode.
    emitterMode_ = kLMParticleModeGravity;
    setGravity(p.gravity);
    setSpeed(p.speed);
    setSpeedVar(p.speedVar);
    setRadialAccel(p.radialAccel);
    setRadialAccelVar(p.radialAccelVar);
    setTangentialAccel(p.tangentialAccel);
    setTangentialAccelVar(p.tangentialAccelVar);
    angle_ = p.angle;
    angleVar_ = p.angleVar;

    // The window size is read once here, so a later change of window size does not move an
    // existing effect.
    const Size window = LMDirector::sharedDirector()->winSize();
    setPosition(windowPoint(p.positionOfWindow, p.positionOffset, window));
    // posVar gets the same mapping. Snow's {0.5, 0} spreads by half the window's width, which is
    // 240 in a 480-wide window.
    posVar_ = windowPoint(p.posVarOfWindow, p.posVarOffset, window);

    life_ = p.life;
    lifeVar_ = p.lifeVar;
    startSize_ = p.startSize;
    startSizeVar_ = p.startSizeVar;
    // Marks every particle to keep its start size for its whole life.
    endSize_ = kLMParticleStartSizeEqualToEndSize;
    // A rate of 0 means the whole pool is emitted over one lifetime. Fireworks gives 1500 ÷ 3.5 ≈
    // 428.6 per second, Fire 250 ÷ 3 ≈ 83.3. It divides totalParticles_, so a different count
    // changes the rate.
    emissionRate_ = p.emissionRate != 0 ? p.emissionRate : static_cast<float>(totalParticles_) / life_;
    startColor_ = p.startColor;
    startColorVar_ = p.startColorVar;
    endColor_ = p.endColor;
    endColorVar_ = p.endColorVar;

    // Every preset draws the cached "fire.png".
    setTexture(LMTextureCache::sharedTextureCache()->addImage("fire.png").get());
    if (p.additive == Additive::Last)
        setBlendAdditive(true);
    return true;
}

// Defines each preset class's node(), which constructs the class with its own preset and runs
// init.
#define LM_PARTICLE_PRESET_NODE(Name)                                     \
    LMRef<Name> Name::node()                                              \
    {                                                                     \
        return lmInit(new Name, [](Name& system) { return system.init(); }); \
    }

// One node() for each preset class declared in the header.
LM_PARTICLE_PRESET_NODE(LMParticleFireworks)
LM_PARTICLE_PRESET_NODE(LMParticleFire)
LM_PARTICLE_PRESET_NODE(LMParticleSun)
LM_PARTICLE_PRESET_NODE(LMParticleGalaxy)
LM_PARTICLE_PRESET_NODE(LMParticleFlower)
LM_PARTICLE_PRESET_NODE(LMParticleMeteor)
LM_PARTICLE_PRESET_NODE(LMParticleSpiral)
LM_PARTICLE_PRESET_NODE(LMParticleExplosion)
LM_PARTICLE_PRESET_NODE(LMParticleSmoke)
LM_PARTICLE_PRESET_NODE(LMParticleSnow)
LM_PARTICLE_PRESET_NODE(LMParticleRain)

// count, duration, gravity, speed ± var, radial ± var, tangential ± var, angle ± var,
// position (of window, offset), posVar (of window, offset), life ± var, start size ± var,
// start colour (var), end colour (var), rate, additive.
const LMParticlePreset LMParticleFireworks::kPreset{
    1500, kForever, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, kCentre, kNone, kNone, kNone, 3.5f, 1, 8, 2,
    kGrey, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, 0, Additive::No};
// Fire rises from the bottom centre, 60 points up, and spreads 40 by 20 points. Its start size of
// 54 keeps for life, and it is drawn with additive blending set last.
const LMParticlePreset LMParticleFire::kPreset{
    250, kForever, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, {0.5, 0}, {0, 60}, kNone, {40, 20}, 3, 0.25f, 54, 10,
    kFireColor, kClear, kBlack, kClear, 0, Additive::Last};
const LMParticlePreset LMParticleSun::kPreset{
    350, kForever, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, kCentre, kNone, kNone, kNone, 1, 0.5f, 30, 10,
    kFireColor, kClear, kBlack, kClear, 0, Additive::First};
const LMParticlePreset LMParticleGalaxy::kPreset{
    200, kForever, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, kCentre, kNone, kNone, kNone, 4, 1, 37, 10,
    {0.12f, 0.25f, 0.76f, 1}, kClear, kBlack, kClear, 0, Additive::Last};
const LMParticlePreset LMParticleFlower::kPreset{
    250, kForever, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, kCentre, kNone, kNone, kNone, 4, 1, 30, 10,
    kGrey, kGrey, kBlack, kClear, 0, Additive::Last};
const LMParticlePreset LMParticleMeteor::kPreset{
    150, kForever, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, kCentre, kNone, kNone, kNone, 2, 1, 60, 10,
    {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kClear, 0, Additive::Last};
const LMParticlePreset LMParticleSpiral::kPreset{
    500, kForever, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, kCentre, kNone, kNone, kNone, 12, 0, 20, 0,
    kGrey, {0.5f, 0.5f, 0.5f, 0}, kGrey, {0.5f, 0.5f, 0.5f, 0}, 0, Additive::No};
// Explosion's duration of 0.1 stops emission once a little over 0.1 seconds have passed. Only the
// particles emitted by then play out.
const LMParticlePreset LMParticleExplosion::kPreset{
    700, 0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, kCentre, kNone, kNone, kNone, 5, 2, 15, 10,
    {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, 0, Additive::No};
const LMParticlePreset LMParticleSmoke::kPreset{
    200, kForever, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, {0.5, 0}, kNone, kNone, {20, 0}, 4, 1, 60, 10,
    {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kClear, 0, Additive::No};
// Snow and Rain start 10 points above the top centre and set explicit rates of 10 and 20 per
// second instead of deriving one.
const LMParticlePreset LMParticleSnow::kPreset{
    700, kForever, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, {0.5, 1}, {0, 10}, {0.5, 0}, kNone, 45, 15, 10, 5,
    {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, 10, Additive::No};
const LMParticlePreset LMParticleRain::kPreset{
    1000, kForever, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, {0.5, 1}, kNone, {0.5, 0}, kNone, 4.5f, 0, 4, 2,
    {0.7f, 0.8f, 1, 1}, kClear, {0.7f, 0.8f, 1, 0.5f}, kClear, 20, Additive::No};
