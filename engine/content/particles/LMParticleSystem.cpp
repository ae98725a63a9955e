/*
 * Runs a particle emitter on the CPU. A system is set up either from a property-list dictionary or
 * by a subclass calling initWithTotalParticles and setting fields. It keeps a fixed calloc'd pool,
 * and each scheduled update emits new particles at emissionRate_, ages and moves the live ones in
 * gravity or radius mode, then hands each to updateQuadWithParticle for drawing. Live particles
 * fill the first particleCount_ slots; a dead one is replaced by the last. Both modes share the
 * mode_ storage, so every mode-specific accessor asserts the current emitter mode.
 */
#include "content/particles/LMParticleSystem.h"

#include "files/LMFileUtils.h"
#include "files/ZipUtils.h"
#include "files/base64.h"
#include "files/lmContentScale.h"
#include "support/lmBlend.h"
#include "support/lmPointMath.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "foundation/PropertyList.h"
#include "image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kGravityOnlyText = "Particle Mode should be Gravity";
constexpr const char* kRadiusOnlyText = "Particle Mode should be Radius";

// The factor that turns point values into the pixel values the particles store.
float pixelScale()
{
    return static_cast<float>(lmContentScaleFactor);
}

Point scaled(Point p)
{
    return {p.x * lmContentScaleFactor, p.y * lmContentScaleFactor};
}

// A missing key reads as 0; the integer and text readers below give 0 and an empty string the same
// way.
float number(const PropertyValue& dictionary, const char* key)
{
    const PropertyValue* value = dictionary.find(key);
    return value ? static_cast<float>(value->doubleValue()) : 0.f;
}

int64_t integer(const PropertyValue& dictionary, const char* key)
{
    const PropertyValue* value = dictionary.find(key);
    return value ? value->integerValue() : 0;
}

std::string text(const PropertyValue& dictionary, const char* key)
{
    const PropertyValue* value = dictionary.find(key);
    return value ? value->stringValue() : std::string();
}

// Reads "<prefix>Red", "<prefix>Green", "<prefix>Blue" and "<prefix>Alpha".
lmColor4F color(const PropertyValue& dictionary, const std::string& prefix)
{
    // With the prefix "startColor", the keys read are "startColorRed", "startColorGreen",
    // "startColorBlue" and "startColorAlpha".
    return {number(dictionary, (prefix + "Red").c_str()), number(dictionary, (prefix + "Green").c_str()),
            number(dictionary, (prefix + "Blue").c_str()), number(dictionary, (prefix + "Alpha").c_str())};
}

float clamp01(float value)
{
    return std::clamp(value, 0.f, 1.f);
}

// MallocBytes releases decoder output with std::free when it leaves scope, so every early return
// in embeddedTexture frees its buffers.
struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace

LMRef<LMParticleSystem> LMParticleSystem::particleWithFile(const std::string& path)
{
    return lmInit(new LMParticleSystem, [&](LMParticleSystem& system) { return system.initWithFile(path); });
}

LMParticleSystem::~LMParticleSystem()
{
    // The pool came from calloc; std::free of a null pool does nothing.
    std::free(particles_);
}

bool LMParticleSystem::init()
{
    // A plain init always asserts and fails; a system needs a file, a dictionary or a particle
    // count.
    LMAssert(false, "LMParticleSystem: Init not supported.");
    return false;
}

bool LMParticleSystem::initWithFile(const std::string& path)
{
    const std::string fullPath = LMFileUtils::fullPathFromRelativePath(path);
    std::string error;
    const std::optional<PropertyValue> dictionary = readPropertyListFile(fullPath, &error);
    // A particle file is outside input: a missing or malformed one is refused, not fatal.
    if (!dictionary || !dictionary->dictionary()) {
        lmLog("Particles: file not found: %s (%s)", lmLoggablePath(fullPath).c_str(),
              dictionary ? "not a dictionary" : lmLoggable(error).c_str());
        return false;
    }
    return initWithDictionary(*dictionary);
}

bool LMParticleSystem::initWithDictionary(const PropertyValue& dictionary)
{
    const int64_t maxParticles = integer(dictionary, "maxParticles");
    // The count is checked before anything is allocated: negative counts, or counts above
    // kLMParticleFileMaxParticles, are refused. A missing key gives 0, which passes.
    if (maxParticles < 0 || static_cast<uint64_t>(maxParticles) > kLMParticleFileMaxParticles) {
        LUMARALOG("Particle system: maxParticles %lld out of range", static_cast<long long>(maxParticles));
        return false;
    }
    const int64_t mode = integer(dictionary, "emitterType");
    // Only the two known modes pass, which is what readModeKeys later asserts.
    if (mode != kLMParticleModeGravity && mode != kLMParticleModeRadius) {
        LUMARALOG("Invalid emitterType in config file");
        return false;
    }
    // Must run before readDictionary, because it resets blendFunc_, emitterMode_ and the other
    // defaults that the file's values then overwrite.
    if (!initWithTotalParticles(static_cast<uint64_t>(maxParticles)))
        return false;
    readDictionary(dictionary);
    // Spreads the pool over one lifetime: 200 particles with a life of 4 emit 50 per second.
    emissionRate_ = static_cast<float>(totalParticles_) / life_;
    // The texture comes last, so setTexture switches to straight alpha only when the file kept the
    // default blend function.
    if (!loadTexture(dictionary)) {
        LUMARALOG("LMParticleSystem: error loading the texture");
        return false;
    }
    return true;
}

void LMParticleSystem::readDictionary(const PropertyValue& dictionary)
{
    angle_ = number(dictionary, "angle");
    angleVar_ = number(dictionary, "angleVariance");
    duration_ = number(dictionary, "duration");
    blendFunc_.src = static_cast<GLenum>(integer(dictionary, "blendFuncSource"));
    blendFunc_.dst = static_cast<GLenum>(integer(dictionary, "blendFuncDestination"));
    startColor_ = color(dictionary, "startColor");
    startColorVar_ = color(dictionary, "startColorVariance");
    endColor_ = color(dictionary, "finishColor");
    endColorVar_ = color(dictionary, "finishColorVariance");
    startSize_ = number(dictionary, "startParticleSize");
    startSizeVar_ = number(dictionary, "startParticleSizeVariance");
    endSize_ = number(dictionary, "finishParticleSize");
    endSizeVar_ = number(dictionary, "finishParticleSizeVariance");
    setPosition({number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony")});
    posVar_ = {number(dictionary, "sourcePositionVariancex"), number(dictionary, "sourcePositionVariancey")};
    startSpin_ = number(dictionary, "rotationStart");
    startSpinVar_ = number(dictionary, "rotationStartVariance");
    endSpin_ = number(dictionary, "rotationEnd");
    endSpinVar_ = number(dictionary, "rotationEndVariance");
    // Set before readModeKeys, which uses it to choose which half of mode_ to fill.
    emitterMode_ = integer(dictionary, "emitterType");
    readModeKeys(dictionary);
    life_ = number(dictionary, "particleLifespan");
    lifeVar_ = number(dictionary, "particleLifespanVariance");
}

void LMParticleSystem::readModeKeys(const PropertyValue& dictionary)
{
    if (emitterMode_ == kLMParticleModeGravity) {
        mode_.A.gravity = {number(dictionary, "gravityx"), number(dictionary, "gravityy")};
        mode_.A.speed = number(dictionary, "speed");
        mode_.A.speedVar = number(dictionary, "speedVariance");
        mode_.A.radialAccel = number(dictionary, "radialAcceleration");
        mode_.A.radialAccelVar = number(dictionary, "radialAccelVariance");
        mode_.A.tangentialAccel = number(dictionary, "tangentialAcceleration");
        mode_.A.tangentialAccelVar = number(dictionary, "tangentialAccelVariance");
        return;
    }
    LMAssert(emitterMode_ == kLMParticleModeRadius, "Invalid emitterType in config file");
    // The file's maximum radius is the start radius and its minimum is the end radius.
    // endRadiusVar is always 0 from a file.
    mode_.B.startRadius = number(dictionary, "maxRadius");
    mode_.B.startRadiusVar = number(dictionary, "maxRadiusVariance");
    mode_.B.endRadius = number(dictionary, "minRadius");
    mode_.B.endRadiusVar = 0;
    mode_.B.rotatePerSecond = number(dictionary, "rotatePerSecond");
    mode_.B.rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
}

// The named image first; otherwise the embedded one, stored in the cache under the same name.
bool LMParticleSystem::loadTexture(const PropertyValue& dictionary)
{
    const std::string name = text(dictionary, "textureFileName");
    LMRef<LMTexture2D> texture;
    // An empty name skips the cache lookup and goes straight to the embedded image.
    if (!name.empty())
        texture = LMTextureCache::sharedTextureCache()->addImage(name);
    // Embedded data is used both when no name is given and when the named image fails to load.
    if (!texture)
        texture = embeddedTexture(dictionary, name);
    if (!texture)
        return false;
    setTexture(texture.get());
    return true;
}

// gzip data in base64, held to a small picture: its inflated size and pixel count are limited
// before anything of their size is allocated.
LMRef<LMTexture2D> LMParticleSystem::embeddedTexture(const PropertyValue& dictionary, const std::string& name) const
{
    const PropertyValue* embedded = dictionary.find("textureImageData");
    if (!embedded || !embedded->string()) {
        LUMARALOG("LMParticleSystem: Couldn't load texture");
        return nullptr;
    }
    const std::string& encoded = *embedded->string();
    unsigned char* decodedRaw = nullptr;
    const size_t decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()), encoded.size(), &decodedRaw);
    MallocBytes decoded(decodedRaw);
    if (!decoded || decodedLength == 0) {
        LUMARALOG("LMParticleSystem: error decoding textureImageData");
        return nullptr;
    }
    unsigned char* inflatedRaw = nullptr;
    const size_t inflatedLength = lmInflateMemoryWithHint(decoded.get(), decodedLength, &inflatedRaw,
                                                          kLMDefaultInflateHint, kLMParticleEmbeddedTextureMaxBytes);
    MallocBytes inflated(inflatedRaw);
    // The decoded bytes are freed before the image is built, so the decoded and inflated buffers
    // are not both held alongside the image.
    decoded.reset();
    if (!inflated || inflatedLength == 0) {
        LUMARALOG("LMParticleSystem: error ungzipping textureImageData");
        return nullptr;
    }
    const LMRef<Image> image =
        Image::imageWithData(inflated.get(), inflatedLength, 1, kLMParticleEmbeddedTextureMaxPixels);
    inflated.reset();
    // Cached under the file's texture name, which may be empty.
    return image ? LMTextureCache::sharedTextureCache()->addCGImage(image.get(), name) : nullptr;
}

bool LMParticleSystem::initWithTotalParticles(uint64_t numberOfParticles)
{
    if (!LMNode::init())
        return false;
    // calloc zeroes every slot. A pool of 0 particles may come back null, which is not treated as
    // an error.
    particles_ = static_cast<sLMParticle*>(std::calloc(numberOfParticles, sizeof(sLMParticle)));
    if (!particles_ && numberOfParticles > 0) {
        LUMARALOG("Particle system: not enough memory");
        return false;
    }
    // totalParticles_ can later be lowered with setTotalParticles, but the pool's size stays
    // allocatedParticles_.
    totalParticles_ = allocatedParticles_ = numberOfParticles;
    active_ = true;
    blendFunc_ = kLMBlendFuncDefault;
    positionType_ = kLMPositionTypeFree;
    emitterMode_ = kLMParticleModeGravity;
    autoRemoveOnFinish_ = false;
    // Each frame's update runs at priority 1.
    scheduleUpdateWithPriority(1);
    return true;
}

void LMParticleSystem::setTotalParticles(uint64_t total)
{
    // Capped at the allocated pool: asking for 5000 with 1500 allocated gives 1500.
    totalParticles_ = std::min(total, allocatedParticles_);
}

bool LMParticleSystem::addParticle()
{
    if (isFull())
        return false;
    // The new particle takes the first free slot, just past the live ones.
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

void LMParticleSystem::initParticle(sLMParticle* particle)
{
    // The lifetime is floored at 0; it also divides every per-second rate of change below.
    const float ttl = std::max(0.f, vary(life_, lifeVar_));
    particle->timeToLive = ttl;

    particle->pos.x = vary(static_cast<float>(sourcePosition_.x), static_cast<float>(posVar_.x)) * pixelScale();
    particle->pos.y = vary(static_cast<float>(sourcePosition_.y), static_cast<float>(posVar_.y)) * pixelScale();

    const lmColor4F start{clamp01(vary(startColor_.r, startColorVar_.r)), clamp01(vary(startColor_.g, startColorVar_.g)),
                          clamp01(vary(startColor_.b, startColorVar_.b)), clamp01(vary(startColor_.a, startColorVar_.a))};
    const lmColor4F end{clamp01(vary(endColor_.r, endColorVar_.r)), clamp01(vary(endColor_.g, endColorVar_.g)),
                        clamp01(vary(endColor_.b, endColorVar_.b)), clamp01(vary(endColor_.a, endColorVar_.a))};
    particle->color = start;
    // The colour moves evenly from start to end over the lifetime: alpha from 1 to 0 over 2
    // seconds gives −0.5 per second.
    particle->deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                            (end.a - start.a) / ttl};

    const float startSize = std::max(0.f, vary(startSize_, startSizeVar_)) * pixelScale();
    particle->size = startSize;
    // The sentinel end size keeps the start size for the particle's whole life.
    if (endSize_ == kLMParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, vary(endSize_, endSizeVar_)) * pixelScale();
        particle->deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = vary(startSpin_, startSpinVar_);
    const float endSpin = vary(endSpin_, endSpinVar_);
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / ttl;

    // Grouped particles record no start position; update does not use one for them.
    if (positionType_ != kLMPositionTypeGrouped)
        particle->startPos = referencePosition();

    const float direction = lmDegreesToRadians(vary(angle_, angleVar_));
    if (emitterMode_ == kLMParticleModeGravity)
        initModeGravity(particle, direction);
    else
        initModeRadius(particle, direction);
}

void LMParticleSystem::initModeGravity(sLMParticle* particle, float direction)
{
    const float v = vary(mode_.A.speed, mode_.A.speedVar) * pixelScale();
    // Velocity points along the emission angle: 90 degrees at speed 180 gives (0, 180) before the
    // pixel scale.
    particle->mode.A.dir = {std::cos(direction) * v, std::sin(direction) * v};
    particle->mode.A.radialAccel = vary(mode_.A.radialAccel, mode_.A.radialAccelVar) * pixelScale();
    particle->mode.A.tangentialAccel = vary(mode_.A.tangentialAccel, mode_.A.tangentialAccelVar) * pixelScale();
}

void LMParticleSystem::initModeRadius(sLMParticle* particle, float direction)
{
    const float ttl = particle->timeToLive;
    const float startRadius = vary(mode_.B.startRadius, mode_.B.startRadiusVar) * pixelScale();
    particle->mode.B.radius = startRadius;
    // The sentinel end radius keeps the start radius for the particle's whole life.
    if (mode_.B.endRadius == kLMParticleStartRadiusEqualToEndRadius) {
        particle->mode.B.deltaRadius = 0;
    } else {
        const float endRadius = vary(mode_.B.endRadius, mode_.B.endRadiusVar) * pixelScale();
        particle->mode.B.deltaRadius = (endRadius - startRadius) / ttl;
    }
    particle->mode.B.angle = direction;
    // Stored in radians per second, because moveParticle adds it straight to the angle in radians.
    particle->mode.B.degreesPerSecond =
        lmDegreesToRadians(vary(mode_.B.rotatePerSecond, mode_.B.rotatePerSecondVar));
}

Point LMParticleSystem::referencePosition()
{
    // Free gives the node's origin in world space, Relative gives the node's position and Grouped
    // gives (0, 0), each in pixels.
    switch (positionType_) {
    case kLMPositionTypeFree:
        return scaled(convertToWorldSpace({0, 0}));
    case kLMPositionTypeRelative:
        return scaled(position());
    default:
        return {0, 0};
    }
}

float LMParticleSystem::randomMinus1To1() const
{
    const long value = random_ ? random_() : ::random();
    // random() gives 0 to 2^31 − 1, so dividing by 2^30 and subtracting 1 maps it to [−1, 1): 2^30
    // gives 0. A set random_ replaces the source.
    return static_cast<float>(static_cast<double>(value) / 1073741824.0 - 1.0);
}

void LMParticleSystem::stopSystem()
{
    active_ = false;
    // Inactive stops emission while existing particles live out their time. Setting elapsed to the
    // duration marks the run as finished.
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void LMParticleSystem::resetSystem()
{
    active_ = true;
    elapsed_ = 0;
    // Zeroing every lifetime lets the next update drop all current particles.
    for (uint64_t i = 0; i < particleCount_; ++i)
        particles_[i].timeToLive = 0;
}

void LMParticleSystem::update(lmTime dt)
{
    // Emission comes before ageing, so particles born this frame are also aged by dt.
    if (active_ && emissionRate_ != 0)
        emit(dt);

    // Held in a member so that dropParticle knows which slot to fill.
    particleIdx_ = 0;
    const Point current = referencePosition();
    while (particleIdx_ < particleCount_) {
        sLMParticle* particle = &particles_[particleIdx_];
        particle->timeToLive -= dt;
        if (particle->timeToLive > 0) {
            moveParticle(particle, dt);
            Point drawAt = particle->pos;
            // Subtracts the emitter's movement since the particle was born: a start x of 100, a
            // current x of 130 and a position of 10 draw at −20, so the particle stays where it
            // was emitted.
            if (positionType_ != kLMPositionTypeGrouped) {
                drawAt.x -= current.x - particle->startPos.x;
                drawAt.y -= current.y - particle->startPos.y;
            }
            updateQuadWithParticle(particle, drawAt);
            // Advances only past live particles. After a drop, the same index holds the moved last
            // particle and is checked next.
            ++particleIdx_;
        } else if (!dropParticle()) {
            // The system has removed itself, so the loop and postStep are skipped.
            return;
        }
    }
    postStep();
}

void LMParticleSystem::emit(lmTime dt)
{
    // The interval between emissions: a rate of 50 gives 0.02 seconds. With a dt of 0.05 and the
    // counter at 0, 2 particles are added and 0.01 carries over.
    const float rate = 1.0f / emissionRate_;
    emitCounter_ += dt;
    while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
        addParticle();
        emitCounter_ -= rate;
    }
    elapsed_ += dt;
    // elapsed_ grows only while the system is active, because update calls emit only then.
    if (duration_ != kLMParticleDurationInfinity && duration_ < elapsed_)
        stopSystem();
}

void LMParticleSystem::moveParticle(sLMParticle* particle, lmTime dt) const
{
    if (emitterMode_ == kLMParticleModeGravity) {
        const Point pos = particle->pos;
        Point n{0, 0};
        // n is the unit vector from the origin to the particle. At the origin it stays zero, so
        // radial and tangential acceleration add nothing.
        if (pos.x != 0 || pos.y != 0) {
            const double length = std::hypot(pos.x, pos.y);
            n = {pos.x / length, pos.y / length};
        }
        const double radial = particle->mode.A.radialAccel;
        const double tangential = particle->mode.A.tangentialAccel;
        // Gravity is scaled to pixels on every step, since mode_ keeps it in points.
        const Point gravity = scaled(mode_.A.gravity);
        Point& dir = particle->mode.A.dir;
        // Tangential acceleration acts along (−n.y, n.x), a quarter turn anticlockwise from the
        // radial direction.
        dir.x += (n.x * radial - n.y * tangential + gravity.x) * dt;
        dir.y += (n.y * radial + n.x * tangential + gravity.y) * dt;
        particle->pos.x += dir.x * dt;
        particle->pos.y += dir.y * dt;
    } else {
        sLMParticle::ModeRadius& radius = particle->mode.B;
        radius.angle += radius.degreesPerSecond * dt;
        radius.radius += radius.deltaRadius * dt;
        // Puts the particle on its circle, with angle 0 on the negative x side.
        particle->pos = {-std::cos(radius.angle) * radius.radius, -std::sin(radius.angle) * radius.radius};
    }
    particle->color.r += particle->deltaColor.r * dt;
    particle->color.g += particle->deltaColor.g * dt;
    particle->color.b += particle->deltaColor.b * dt;
    particle->color.a += particle->deltaColor.a * dt;
    // Size is floored at 0; colour keeps changing at its fixed rate without clamping.
    particle->size = std::max(0.f, particle->size + particle->deltaSize * dt);
    particle->rotation += particle->deltaRotation * dt;
}

// The last live particle takes the dead one's slot, so live particles stay contiguous.
bool LMParticleSystem::dropParticle()
{
    // The last live particle fills the dead one's slot, unless the dead one is itself the last.
    if (particleIdx_ != particleCount_ - 1)
        particles_[particleIdx_] = particles_[particleCount_ - 1];
    --particleCount_;
    // true tells update to keep looping over the remaining particles.
    if (particleCount_ > 0 || !autoRemoveOnFinish_)
        return true;
    // Removing may drop the parent's last reference: keep this system alive until we return.
    const LMRef<LMParticleSystem> self(this);
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
    return false;
}

// No-op here; update calls it once per live particle with the position to draw it at.
void LMParticleSystem::updateQuadWithParticle(sLMParticle*, Point) {}

// No-op here; update calls it once after the particles have been processed.
void LMParticleSystem::postStep() {}

void LMParticleSystem::setTexture(LMTexture2D* texture)
{
    texture_ = LMRef<LMTexture2D>(texture);
    // Switches to straight alpha only when the blend function is still the default and the texture
    // is not premultiplied. A blend function chosen earlier is kept.
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc_ == kLMBlendFuncDefault)
        blendFunc_ = kLMBlendFuncStraightAlpha;
}

bool LMParticleSystem::blendAdditive() const
{
    // Additive means exactly source alpha onto one.
    return blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE;
}

void LMParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE};
    else if (texture_ && !texture_->hasPremultipliedAlpha())
        blendFunc_ = kLMBlendFuncStraightAlpha;
    else
        blendFunc_ = kLMBlendFuncDefault;
}

// --- Mode-specific properties -------------------------------------------------------------------

#define LM_PARTICLE_MODE_PROPERTY(Type, getter, setter, part, field, modeValue, text) \
    Type LMParticleSystem::getter() const                                            \
    {                                                                                \
        LMAssert(emitterMode_ == modeValue, "%s", text);                             \
        return mode_.part.field;                                                     \
    }                                                                                \
    void LMParticleSystem::setter(Type value)                                        \
    {                                                                                \
        LMAssert(emitterMode_ == modeValue, "%s", text);                             \
        mode_.part.field = value;                                                    \
    }

// Gravity-only fields live in mode_.A, and their accessors assert gravity mode.
#define LM_GRAVITY_PROPERTY(Type, getter, setter, field) \
    LM_PARTICLE_MODE_PROPERTY(Type, getter, setter, A, field, kLMParticleModeGravity, kGravityOnlyText)
// Radius-only fields live in mode_.B, are all floats, and their accessors assert radius mode.
#define LM_RADIUS_PROPERTY(getter, setter, field) \
    LM_PARTICLE_MODE_PROPERTY(float, getter, setter, B, field, kLMParticleModeRadius, kRadiusOnlyText)

// Each line below defines a getter and setter pair over one field of mode_.
LM_GRAVITY_PROPERTY(Point, gravity, setGravity, gravity)
LM_GRAVITY_PROPERTY(float, speed, setSpeed, speed)
LM_GRAVITY_PROPERTY(float, speedVar, setSpeedVar, speedVar)
LM_GRAVITY_PROPERTY(float, tangentialAccel, setTangentialAccel, tangentialAccel)
LM_GRAVITY_PROPERTY(float, tangentialAccelVar, setTangentialAccelVar, tangentialAccelVar)
LM_GRAVITY_PROPERTY(float, radialAccel, setRadialAccel, radialAccel)
LM_GRAVITY_PROPERTY(float, radialAccelVar, setRadialAccelVar, radialAccelVar)
LM_RADIUS_PROPERTY(startRadius, setStartRadius, startRadius)
LM_RADIUS_PROPERTY(startRadiusVar, setStartRadiusVar, startRadiusVar)
LM_RADIUS_PROPERTY(endRadius, setEndRadius, endRadius)
LM_RADIUS_PROPERTY(endRadiusVar, setEndRadiusVar, endRadiusVar)
LM_RADIUS_PROPERTY(rotatePerSecond, setRotatePerSecond, rotatePerSecond)
LM_RADIUS_PROPERTY(rotatePerSecondVar, setRotatePerSecondVar, rotatePerSecondVar)
