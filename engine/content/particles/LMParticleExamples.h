#pragma once
// Ready-made quad particle effects: each configures itself in code for the director's window.
// node() makes one with its default count; initWithTotalParticles sets the effect's values
// for any count. All use gravity mode, keep their start size, and draw "fire.png".

#include "content/particles/LMParticleSystemQuad.h"

#include <cstdint>

// The values a preset sets; positions are fractions of the window size plus offsets in points.
struct LMParticlePreset {
    uint64_t count;
    float duration;
    Point gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    Point positionOfWindow, positionOffset;
    Point posVarOfWindow, posVarOffset;
    float life, lifeVar;
    float startSize, startSizeVar;
    lmColor4F startColor, startColorVar;
    lmColor4F endColor, endColorVar;
    // 0: count ÷ life.
    float emissionRate;
    enum class Additive { No, First, Last } additive;
};

// A quad system that applies one preset table entry.
class LMParticlePresetSystem : public LMParticleSystemQuad {
public:
    bool init() override;
    bool initWithTotalParticles(uint64_t numberOfParticles) override;

protected:
    explicit LMParticlePresetSystem(const LMParticlePreset& preset) : preset_(preset) {}

private:
    const LMParticlePreset& preset_;
};

#define LM_PARTICLE_PRESET_CLASS(Name)                 \
    class Name : public LMParticlePresetSystem {       \
    public:                                            \
        static LMRef<Name> node();                     \
        static const LMParticlePreset kPreset;         \
                                                       \
    protected:                                         \
        Name() : LMParticlePresetSystem(kPreset) {}    \
    };

LM_PARTICLE_PRESET_CLASS(LMParticleFireworks)
LM_PARTICLE_PRESET_CLASS(LMParticleFire)
LM_PARTICLE_PRESET_CLASS(LMParticleSun)
LM_PARTICLE_PRESET_CLASS(LMParticleGalaxy)
LM_PARTICLE_PRESET_CLASS(LMParticleFlower)
LM_PARTICLE_PRESET_CLASS(LMParticleMeteor)
LM_PARTICLE_PRESET_CLASS(LMParticleSpiral)
LM_PARTICLE_PRESET_CLASS(LMParticleExplosion)
LM_PARTICLE_PRESET_CLASS(LMParticleSmoke)
LM_PARTICLE_PRESET_CLASS(LMParticleSnow)
LM_PARTICLE_PRESET_CLASS(LMParticleRain)

#undef LM_PARTICLE_PRESET_CLASS
