#pragma once
// A node that emits, ages, moves and recolours up to a fixed number of particles every frame.
// Particles move in gravity mode (a velocity plus global gravity and radial and tangential
// accelerations relative to the emitter) or in radius mode (circling the emitter at a radius
// that changes over their life). Every attribute is drawn at emission as base ± variance.
//
// This class only computes particles; a renderer subclass turns each live particle into
// vertices through updateQuadWithParticle and uploads them in postStep. Positions, sizes,
// speeds, accelerations and radii are given in points and held in pixels.

#include "nodes/LMNode.h"
#include "support/lmBlend.h"
#include "support/LMProtocols.h"
#include "support/lmTypes.h"
#include "textures/LMTexture2D.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class PropertyValue;

// Emitter modes.
inline constexpr int64_t kLMParticleModeGravity = 0;
inline constexpr int64_t kLMParticleModeRadius = 1;

// Position types: free particles keep their world position when the emitter moves; relative
// ones follow the emitter's own position within its parent; grouped ones move with the emitter.
inline constexpr int32_t kLMPositionTypeFree = 0;
inline constexpr int32_t kLMPositionTypeRelative = 1;
inline constexpr int32_t kLMPositionTypeGrouped = 2;

// `duration` of a system that emits for ever; `endSize` / `endRadius` that keep the start value.
inline constexpr float kLMParticleDurationInfinity = -1;
inline constexpr float kLMParticleStartSizeEqualToEndSize = -1;
inline constexpr float kLMParticleStartRadiusEqualToEndRadius = -1;

// A particle file asking for more (or a negative count) is refused, so that a bad file
// cannot make the system reserve an unbounded amount of memory.
inline constexpr uint64_t kLMParticleFileMaxParticles = 1 << 20;
// A texture embedded in a particle file is a small sprite: a picture of more pixels is refused
// from its header, before it is decoded (at the limit it takes 4 MiB as RGBA)...
inline constexpr uint64_t kLMParticleEmbeddedTextureMaxPixels = 1024 * 1024;
// ...and its compressed data may inflate to no more than this: twice what a picture at the limit
// takes when stored without compression, far below the inflater's general limit.
inline constexpr size_t kLMParticleEmbeddedTextureMaxBytes = size_t{8} << 20;

// One particle slot.
struct sLMParticle {
    // Gravity mode: velocity and accelerations in pixels per second (squared).
    struct ModeGravity {
        Point dir;
        float radialAccel;
        float tangentialAccel;
    };
    // Radius mode: angles in radians (per second), radius in pixels (per second).
    struct ModeRadius {
        float angle;
        float degreesPerSecond;
        float radius;
        float deltaRadius;
    };

    // Pixels, relative to the emission origin.
    Point pos;
    // The emitter's reference position in pixels at emission.
    Point startPos;
    lmColor4F color;
    lmColor4F deltaColor;
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    float timeToLive;
    // Only the current emitter mode's part is meaningful.
    union {
        ModeGravity A;
        ModeRadius B;
    } mode;
};

// The colour bytes of a particle's vertices (× 255, truncated).
inline lmColor4B lmParticleColorBytes(lmColor4F color)
{
    return {static_cast<uint8_t>(color.r * 255), static_cast<uint8_t>(color.g * 255),
            static_cast<uint8_t>(color.b * 255), static_cast<uint8_t>(color.a * 255)};
}

class LMParticleSystem : public LMNode, public LMTextureProtocol, public LMBlendProtocol {
public:
    // A uniformly distributed value in [0, 2^31); r = value × 2^−30 − 1 lies in [−1, 1).
    using RandomSource = std::function<long()>;

    // Reads a particle property list (the renderer class is the caller's). A list the system
    // cannot use (an unknown emitter type, no texture that loads) gives null, with the reason logged.
    static LMRef<LMParticleSystem> particleWithFile(const std::string& path);

    // A bare system cannot be made without a capacity: asserts.
    bool init() override;
    virtual bool initWithFile(const std::string& path);
    virtual bool initWithDictionary(const PropertyValue& dictionary);
    // Allocates the particle storage once, for `numberOfParticles`, and schedules update().
    virtual bool initWithTotalParticles(uint64_t numberOfParticles);

    // --- Emission and life cycle --------------------------------------------------------------
    // NO when the system is full.
    bool addParticle();
    void initParticle(sLMParticle* particle);
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Emits again from zero; live particles are dropped at the next update.
    void resetSystem();
    bool isFull() const { return particleCount_ == totalParticles_; }
    void update(lmTime dt) override;

    // --- Renderer hooks -----------------------------------------------------------------------
    // Called for each live particle (its slot is particleIdx()) with its drawing position.
    virtual void updateQuadWithParticle(sLMParticle* particle, Point newPosition);
    // Called once per update after every particle.
    virtual void postStep();

    // --- Texture and blending -----------------------------------------------------------------
    LMTexture2D* texture() const override { return texture_.get(); }
    // A texture without premultiplied alpha turns the standing blend into source-alpha blending.
    void setTexture(LMTexture2D* texture) override;
    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    bool blendAdditive() const;
    void setBlendAdditive(bool additive);

    // --- Gravity-mode properties (assert in radius mode) --------------------------------------
    Point gravity() const;
    void setGravity(Point gravity);
    float speed() const;
    void setSpeed(float speed);
    float speedVar() const;
    void setSpeedVar(float speedVar);
    float tangentialAccel() const;
    void setTangentialAccel(float accel);
    float tangentialAccelVar() const;
    void setTangentialAccelVar(float accelVar);
    float radialAccel() const;
    void setRadialAccel(float accel);
    float radialAccelVar() const;
    void setRadialAccelVar(float accelVar);

    // --- Radius-mode properties (assert in gravity mode); rotation in degrees per second ------
    float startRadius() const;
    void setStartRadius(float radius);
    float startRadiusVar() const;
    void setStartRadiusVar(float radiusVar);
    float endRadius() const;
    void setEndRadius(float radius);
    float endRadiusVar() const;
    void setEndRadiusVar(float radiusVar);
    float rotatePerSecond() const;
    void setRotatePerSecond(float degrees);
    float rotatePerSecondVar() const;
    void setRotatePerSecondVar(float degrees);

    // --- Plain properties ---------------------------------------------------------------------
    bool active() const { return active_; }
    float duration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    float elapsed() const { return elapsed_; }
    Point sourcePosition() const { return sourcePosition_; }
    void setSourcePosition(Point position) { sourcePosition_ = position; }
    Point posVar() const { return posVar_; }
    void setPosVar(Point posVar) { posVar_ = posVar; }
    uint64_t particleCount() const { return particleCount_; }
    float life() const { return life_; }
    void setLife(float life) { life_ = life; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float lifeVar) { lifeVar_ = lifeVar; }
    float angle() const { return angle_; }
    void setAngle(float angle) { angle_ = angle; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float angleVar) { angleVar_ = angleVar; }
    lmColor4F startColor() const { return startColor_; }
    void setStartColor(lmColor4F color) { startColor_ = color; }
    lmColor4F startColorVar() const { return startColorVar_; }
    void setStartColorVar(lmColor4F color) { startColorVar_ = color; }
    lmColor4F endColor() const { return endColor_; }
    void setEndColor(lmColor4F color) { endColor_ = color; }
    lmColor4F endColorVar() const { return endColorVar_; }
    void setEndColorVar(lmColor4F color) { endColorVar_ = color; }
    float startSpin() const { return startSpin_; }
    virtual void setStartSpin(float spin) { startSpin_ = spin; }
    float startSpinVar() const { return startSpinVar_; }
    virtual void setStartSpinVar(float spinVar) { startSpinVar_ = spinVar; }
    float endSpin() const { return endSpin_; }
    virtual void setEndSpin(float spin) { endSpin_ = spin; }
    float endSpinVar() const { return endSpinVar_; }
    virtual void setEndSpinVar(float spinVar) { endSpinVar_ = spinVar; }
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float emitCounter() const { return emitCounter_; }
    uint64_t totalParticles() const { return totalParticles_; }
    // The storage keeps its creation size: larger values are clamped to it. Particles already
    // alive beyond a lowered total live on; emission waits until fewer are alive.
    void setTotalParticles(uint64_t total);
    float startSize() const { return startSize_; }
    virtual void setStartSize(float size) { startSize_ = size; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float sizeVar) { startSizeVar_ = sizeVar; }
    float endSize() const { return endSize_; }
    virtual void setEndSize(float size) { endSize_ = size; }
    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float sizeVar) { endSizeVar_ = sizeVar; }
    int32_t positionType() const { return positionType_; }
    void setPositionType(int32_t type) { positionType_ = type; }
    bool autoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    int64_t emitterMode() const { return emitterMode_; }
    void setEmitterMode(int64_t mode) { emitterMode_ = mode; }
    // The slot being updated; after an update, how many particles the renderer was handed.
    uint64_t particleIdx() const { return particleIdx_; }
    // Live particles occupy slots 0 .. particleCount() − 1.
    const sLMParticle* particles() const { return particles_; }

    // Replaces the process random() used for every variance (tests seed their own).
    void setRandomSource(RandomSource source) { random_ = std::move(source); }

protected:
    LMParticleSystem() = default;
    ~LMParticleSystem() override;

    // A fresh value in [−1, 1).
    float randomMinus1To1() const;
    // base ± var.
    float vary(float base, float var) const { return base + var * randomMinus1To1(); }

    bool active_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    Point sourcePosition_;
    Point posVar_;
    float angle_ = 0, angleVar_ = 0;
    int64_t emitterMode_ = kLMParticleModeGravity;
    union {
        struct {
            Point gravity;
            float speed, speedVar;
            float tangentialAccel, tangentialAccelVar;
            float radialAccel, radialAccelVar;
        } A;
        struct {
            float startRadius, startRadiusVar;
            float endRadius, endRadiusVar;
            float rotatePerSecond, rotatePerSecondVar;
        } B;
    } mode_{};
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    lmColor4F startColor_, startColorVar_, endColor_, endColorVar_;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    sLMParticle* particles_ = nullptr;
    uint64_t totalParticles_ = 0;
    uint64_t particleCount_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    LMRef<LMTexture2D> texture_;
    lmBlendFunc blendFunc_ = kLMBlendFuncDefault;
    int32_t positionType_ = kLMPositionTypeFree;
    bool autoRemoveOnFinish_ = false;
    uint64_t particleIdx_ = 0;

private:
    void readDictionary(const PropertyValue& dictionary);
    void readModeKeys(const PropertyValue& dictionary);
    bool loadTexture(const PropertyValue& dictionary);
    LMRef<LMTexture2D> embeddedTexture(const PropertyValue& dictionary, const std::string& name) const;
    // The emitter's reference position in pixels for the current position type.
    Point referencePosition();
    void initModeGravity(sLMParticle* particle, float direction);
    void initModeRadius(sLMParticle* particle, float direction);
    void emit(lmTime dt);
    void moveParticle(sLMParticle* particle, lmTime dt) const;
    // Answers false when the system removed itself from its parent.
    bool dropParticle();

    // The creation count: the storage never grows.
    uint64_t allocatedParticles_ = 0;
    RandomSource random_;
};
