/*
 * Keeps one four-vertex quad per particle in a CPU array that mirrors a GL vertex buffer, and
 * draws them with a 16-bit index list that makes each quad two triangles. initWithTotalParticles
 * sizes the arrays and the buffer for totalParticles_ quads. updateQuadWithParticle writes the
 * quad at particleIdx_ for each live particle, postStep uploads the first particleCount_ quads,
 * and draw issues particleIdx_ quads' worth of indices. Texture coordinates are written into every
 * quad at init and again whenever a texture or rectangle is set, not per frame.
 */
#include "content/particles/LMParticleSystemQuad.h"

#include "files/lmContentScale.h"
#include "sprites/LMSpriteFrame.h"
#include "support/lmBlend.h"
#include "support/lmPointMath.h"
#include "support/lmQuadIndices.h"

#include "Log.h"

#include <cmath>
#include <cstdlib>

namespace {

// Textures are compared by GL name, so two objects wrapping the same GL texture count as the same,
// and null counts as name 0.
GLuint glName(const LMTexture2D* texture)
{
    return texture ? texture->name() : 0;
}

} // namespace

LMRef<LMParticleSystemQuad> LMParticleSystemQuad::particleWithFile(const std::string& path)
{
    return lmInit(new LMParticleSystemQuad, [&](LMParticleSystemQuad& s) { return s.initWithFile(path); });
}

LMRef<LMParticleSystemQuad> LMParticleSystemQuad::particleWithTotalParticles(uint64_t numberOfParticles)
{
    return lmInit(new LMParticleSystemQuad,
                  [&](LMParticleSystemQuad& s) { return s.initWithTotalParticles(numberOfParticles); });
}

LMParticleSystemQuad::~LMParticleSystemQuad()
{
    std::free(quads_);
    std::free(indices_);
    if (quadsID_)
        glDeleteBuffers(1, &quadsID_);
}

bool LMParticleSystemQuad::initWithTotalParticles(uint64_t numberOfParticles)
{
    // Checked before the base init allocates anything: 16384 quads of four vertices make 65536
    // vertices, so the highest vertex index, 65535, still fits in a GLushort.
    if (numberOfParticles > kLMParticleQuadMaxParticles) {
        LUMARALOG("Particle system: %llu particles are more than 16-bit indices can draw",
                  static_cast<unsigned long long>(numberOfParticles));
        return false;
    }
    if (!LMParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    // calloc zeroes both arrays. With zero particles either pointer may come back null, which is
    // why the check below only applies when numberOfParticles is above 0.
    quads_ = static_cast<lmV2F_C4B_T2F_Quad*>(std::calloc(numberOfParticles, sizeof(lmV2F_C4B_T2F_Quad)));
    indices_ = static_cast<GLushort*>(std::calloc(numberOfParticles * kLMIndicesPerQuad, sizeof(GLushort)));
    if (numberOfParticles > 0 && (!quads_ || !indices_)) {
        LUMARALOG("Particle system: not enough memory");
        return false;
    }
    // When the base init leaves a texture in place, every quad gets coordinates for a rectangle of
    // the texture's pixel width and height.
    if (texture_)
        initTexCoordsWithRect(RectMake(0, 0, static_cast<double>(texture_->pixelsWide()),
                                       static_cast<double>(texture_->pixelsHigh())));
    initIndices();

    // The buffer is created at full capacity and seeded with the zeroed quads; postStep later
    // rewrites only its front with glBufferSubData.
    glGenBuffers(1, &quadsID_);
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(lmV2F_C4B_T2F_Quad) * numberOfParticles), quads_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Points are converted to pixels with lmContentScaleFactor, then divided by the texture's pixel
// size. For example, a 256-pixel-wide texture at scale 1 with a rectangle at x 64, width 64 gives
// left 0.25 and right 0.5.
void LMParticleSystemQuad::initTexCoordsWithRect(Rect pointRect)
{
    if (!texture_)
        return;
    const double wide = static_cast<double>(texture_->pixelsWide());
    const double high = static_cast<double>(texture_->pixelsHigh());
    const float left = static_cast<float>(pointRect.origin.x * lmContentScaleFactor / wide);
    const float bottom = static_cast<float>(pointRect.origin.y * lmContentScaleFactor / high);
    const float right = left + static_cast<float>(pointRect.size.width * lmContentScaleFactor / wide);
    const float top = bottom + static_cast<float>(pointRect.size.height * lmContentScaleFactor / high);
    // Texture rows run top-down, so the quad's bottom shows the rectangle's top.
    for (uint64_t i = 0; i < totalParticles_; i++) {
        quads_[i].bl.texCoords = {left, top};
        quads_[i].br.texCoords = {right, top};
        quads_[i].tl.texCoords = {left, bottom};
        quads_[i].tr.texCoords = {right, bottom};
    }
}

void LMParticleSystemQuad::setTexture(LMTexture2D* texture, Rect rect)
{
    // Only a different GL texture goes through the base setTexture. The rectangle's coordinates
    // are recomputed on every call, even when the texture is unchanged.
    if (glName(texture) != glName(texture_.get()))
        LMParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void LMParticleSystemQuad::setTexture(LMTexture2D* texture)
{
    // A null texture yields a zero rectangle; initTexCoordsWithRect then returns without touching
    // the quads because texture_ is checked there.
    const Size size = texture ? texture->contentSize() : Size{};
    setTexture(texture, RectMake(0, 0, size.width, size.height));
}

void LMParticleSystemQuad::setDisplayFrame(const LMSpriteFrame* spriteFrame)
{
    // The frame's texture goes through the one-argument overload, so the whole texture is shown
    // and the frame's own rectangle plays no part.
    LMAssert(spriteFrame->offsetInPixels() == PointZero, "QuadParticle only supports SpriteFrames with no offsets");
    if (glName(spriteFrame->texture()) != glName(texture_.get()))
        setTexture(spriteFrame->texture());
}

// Needs indices_ to hold totalParticles_ × kLMIndicesPerQuad entries, as allocated in
// initWithTotalParticles.
void LMParticleSystemQuad::initIndices()
{
    lmFillQuadIndices(indices_, totalParticles_);
}

// The slot written is whatever particleIdx_ holds at the call; this method does not advance it.
void LMParticleSystemQuad::updateQuadWithParticle(sLMParticle* particle, Point newPosition)
{
    lmV2F_C4B_T2F_Quad& quad = quads_[particleIdx_];
    const lmColor4B color = lmParticleColorBytes(particle->color);
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float x = static_cast<float>(newPosition.x);
    const float y = static_cast<float>(newPosition.y);
    // h is half the particle size. For example, size 10 at (100, 50) with no rotation gives bl
    // (95, 45) and tr (105, 55).
    const float h = particle->size / 2;
    if (particle->rotation == 0) {
        quad.bl.vertices = {x - h, y - h};
        quad.br.vertices = {x + h, y - h};
        quad.tl.vertices = {x - h, y + h};
        quad.tr.vertices = {x + h, y + h};
        return;
    }
    // Negated so that positive rotations turn clockwise on screen.
    const float t = lmDegreesToRadians(-particle->rotation);
    // Each corner offset (±h, ±h) is rotated by t and then moved to the particle position. For
    // example, rotation 90 gives t = −π/2, c = 0 and s = −1, so bl lands at (x − h, y + h), the
    // top-left spot: a clockwise quarter turn.
    const float c = std::cos(t);
    const float s = std::sin(t);
    const float x1 = -h, y1 = -h, x2 = h, y2 = h;
    quad.bl.vertices = {x1 * c - y1 * s + x, x1 * s + y1 * c + y};
    quad.br.vertices = {x2 * c - y1 * s + x, x2 * s + y1 * c + y};
    quad.tr.vertices = {x2 * c - y2 * s + x, x2 * s + y2 * c + y};
    quad.tl.vertices = {x1 * c - y2 * s + x, x1 * s + y2 * c + y};
}

void LMParticleSystemQuad::postStep()
{
    // Only the live quads are uploaded. particleCount_ must not exceed the totalParticles_ quads
    // the buffer was created with.
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(lmV2F_C4B_T2F_Quad) * particleCount_),
                    quads_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LMParticleSystemQuad::draw()
{
    LMParticleSystem::draw();
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);
    constexpr GLsizei stride = sizeof(lmV2F_C4B_T2F);
    // With quadsID_ bound, these pointers are byte offsets into the buffer rather than client
    // addresses.
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(lmV2F_C4B_T2F, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(lmV2F_C4B_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(lmV2F_C4B_T2F, texCoords)));

    // blendScope lives until the end of draw, so blendFunc_ covers the draw call below.
    const lmBlendScope blendScope(blendFunc_);
    LMAssert(particleIdx_ == particleCount_, "Abnormal error in particle quad");
    // The index array is passed as a client pointer, and its count is derived from particleIdx_,
    // which the assert ties to the particleCount_ quads postStep uploaded.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleIdx_ * kLMIndicesPerQuad), GL_UNSIGNED_SHORT, indices_);
    // Unbinding means later draws that pass client-memory pointers are not read as offsets into
    // this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
