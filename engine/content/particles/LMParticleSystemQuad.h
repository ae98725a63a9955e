#pragma once
// Draws each particle as a textured, coloured, optionally rotated square, from a vertex buffer
// object refreshed once per frame.

#include "content/particles/LMParticleSystem.h"

#include <cstdint>
#include <string>

class LMSpriteFrame;

// A particle quad of four flat vertices (support/lmTypes.h).
struct lmV2F_C4B_T2F_Quad {
    lmV2F_C4B_T2F bl;
    lmV2F_C4B_T2F br;
    lmV2F_C4B_T2F tl;
    lmV2F_C4B_T2F tr;
};

static_assert(sizeof(lmV2F_C4B_T2F_Quad) == 80);

// 16-bit indices address at most this many quads.
inline constexpr uint64_t kLMParticleQuadMaxParticles = 16384;

class LMParticleSystemQuad : public LMParticleSystem {
public:
    static LMRef<LMParticleSystemQuad> particleWithFile(const std::string& path);
    static LMRef<LMParticleSystemQuad> particleWithTotalParticles(uint64_t numberOfParticles);

    // Refuses more than kLMParticleQuadMaxParticles.
    bool initWithTotalParticles(uint64_t numberOfParticles) override;

    // Every quad shows this part of the texture (a rectangle in points).
    void initTexCoordsWithRect(Rect pointRect);
    // Changes the texture (and blending) only when it is another GL texture; the texture
    // coordinates are recomputed for the rectangle either way.
    void setTexture(LMTexture2D* texture, Rect rect);
    // The whole texture.
    void setTexture(LMTexture2D* texture) override;
    // Takes the frame's texture, whole, when it is another GL texture; the frame's rectangle is
    // not used, and frames with an offset are refused.
    void setDisplayFrame(const LMSpriteFrame* spriteFrame);
    void initIndices();

    void updateQuadWithParticle(sLMParticle* particle, Point newPosition) override;
    void postStep() override;
    void draw() override;

    const lmV2F_C4B_T2F_Quad* quads() const { return quads_; }
    const GLushort* indices() const { return indices_; }

protected:
    LMParticleSystemQuad() = default;
    ~LMParticleSystemQuad() override;

    lmV2F_C4B_T2F_Quad* quads_ = nullptr;
    GLushort* indices_ = nullptr;
    GLuint quadsID_ = 0;
};
