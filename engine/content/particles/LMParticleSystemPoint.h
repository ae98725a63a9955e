#pragma once
// Draws each particle as a GL point sprite whose size comes from a per-vertex size array.
// Point sprites cannot turn, and their size is limited.

#include "content/particles/LMParticleSystem.h"

#include <string>

// One particle vertex: position, colour, size in pixels (16 bytes).
struct _lmPointSprite {
    lmVertex2F pos;
    lmColor4B color;
    GLfloat size;
};

static_assert(sizeof(_lmPointSprite) == 16, "GL reads point sprites with a 16-byte stride");

class LMParticleSystemPoint : public LMParticleSystem {
public:
    static LMRef<LMParticleSystemPoint> particleWithFile(const std::string& path);
    static LMRef<LMParticleSystemPoint> particleWithTotalParticles(uint64_t numberOfParticles);

    bool initWithTotalParticles(uint64_t numberOfParticles) override;

    // Spinning is refused: only 0 is accepted.
    void setStartSpin(float spin) override;
    void setStartSpinVar(float spinVar) override;
    void setEndSpin(float spin) override;
    void setEndSpinVar(float spinVar) override;
    // 0 to 64 points; the end size also takes −1 (keep the start size).
    void setStartSize(float size) override;
    void setEndSize(float size) override;

    void updateQuadWithParticle(sLMParticle* particle, Point newPosition) override;
    void postStep() override;
    void draw() override;

    const _lmPointSprite* vertices() const { return vertices_; }

protected:
    LMParticleSystemPoint() = default;
    ~LMParticleSystemPoint() override;

    _lmPointSprite* vertices_ = nullptr;
    GLuint verticesID_ = 0;
};
