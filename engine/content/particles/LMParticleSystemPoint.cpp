/*
 * Draws a particle system as GL point sprites: each live particle becomes one _lmPointSprite
 * (position, colour bytes, size) in a CPU array sized at creation and mirrored in an array buffer.
 * During an update the base class calls updateQuadWithParticle for each live particle, then
 * postStep uploads the array. draw later draws particleIdx_ points from that buffer. The spin and
 * size setters assert the limits named in their messages before storing the value.
 */
#include "content/particles/LMParticleSystemPoint.h"

#include "Log.h"
#include "support/lmBlend.h"

#include <cstdlib>

namespace {

constexpr const char* kNoSpinText = "PointParticleSystem doesn't support spinning";
constexpr const char* kSizeText = "PointParticleSystem only supports 0 <= size <= 64";

// Sizes 0 through 64 inclusive pass; 64 passes, while 64.5 and −1 fail.
bool supportedSize(float size)
{
    return size >= 0 && size <= 64;
}

} // namespace

LMRef<LMParticleSystemPoint> LMParticleSystemPoint::particleWithFile(const std::string& path)
{
    return lmInit(new LMParticleSystemPoint, [&](LMParticleSystemPoint& s) { return s.initWithFile(path); });
}

LMRef<LMParticleSystemPoint> LMParticleSystemPoint::particleWithTotalParticles(uint64_t numberOfParticles)
{
    return lmInit(new LMParticleSystemPoint,
                  [&](LMParticleSystemPoint& s) { return s.initWithTotalParticles(numberOfParticles); });
}

LMParticleSystemPoint::~LMParticleSystemPoint()
{
    std::free(vertices_);
    if (verticesID_)
        glDeleteBuffers(1, &verticesID_);
}

bool LMParticleSystemPoint::initWithTotalParticles(uint64_t numberOfParticles)
{
    if (!LMParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    // calloc zeroes every sprite, so the first buffer upload holds zeros; with zero particles a
    // null result is accepted because no sprite is ever written.
    vertices_ = static_cast<_lmPointSprite*>(std::calloc(numberOfParticles, sizeof(_lmPointSprite)));
    if (!vertices_ && numberOfParticles > 0) {
        LUMARALOG("Particle system: not enough memory");
        return false;
    }
    // The buffer gets its full capacity once, here; postStep only rewrites its start with
    // glBufferSubData, which cannot grow it.
    glGenBuffers(1, &verticesID_);
    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_lmPointSprite) * numberOfParticles), vertices_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void LMParticleSystemPoint::setStartSpin(float spin)
{
    LMAssert(spin == 0, "%s", kNoSpinText);
    LMParticleSystem::setStartSpin(spin);
}

void LMParticleSystemPoint::setStartSpinVar(float spinVar)
{
    LMAssert(spinVar == 0, "%s", kNoSpinText);
    LMParticleSystem::setStartSpinVar(spinVar);
}

void LMParticleSystemPoint::setEndSpin(float spin)
{
    LMAssert(spin == 0, "%s", kNoSpinText);
    LMParticleSystem::setEndSpin(spin);
}

void LMParticleSystemPoint::setEndSpinVar(float spinVar)
{
    LMAssert(spinVar == 0, "%s", kNoSpinText);
    LMParticleSystem::setEndSpinVar(spinVar);
}

void LMParticleSystemPoint::setStartSize(float size)
{
    LMAssert(supportedSize(size), "%s", kSizeText);
    LMParticleSystem::setStartSize(size);
}

void LMParticleSystemPoint::setEndSize(float size)
{
    // The −1 marker, which keeps the start size, must pass even though it lies below 0.
    LMAssert(size == kLMParticleStartSizeEqualToEndSize || supportedSize(size), "%s", kSizeText);
    LMParticleSystem::setEndSize(size);
}

void LMParticleSystemPoint::updateQuadWithParticle(sLMParticle* particle, Point newPosition)
{
    // particleIdx_ is the slot the base class is updating, so sprite order matches particle slots.
    _lmPointSprite& vertex = vertices_[particleIdx_];
    vertex.pos = {static_cast<GLfloat>(newPosition.x), static_cast<GLfloat>(newPosition.y)};
    vertex.color = lmParticleColorBytes(particle->color);
    vertex.size = particle->size;
}

void LMParticleSystemPoint::postStep()
{
    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);
    // Copies only the leading particleCount_ sprites, the slots that hold live particles.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_lmPointSprite) * particleCount_), vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LMParticleSystemPoint::draw()
{
    LMParticleSystem::draw();
    // Nothing was handed over in the last update, so GL state is left untouched.
    if (particleIdx_ == 0)
        return;
    // Point sprites generate their own texture coordinates, so the texcoord array is off while
    // drawing and re-enabled at the end.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);

    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);
    constexpr GLsizei stride = sizeof(_lmPointSprite);
    // With a buffer bound, these pointers are byte offsets into it; all three share the struct's
    // stride.
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(_lmPointSprite, pos)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(_lmPointSprite, color)));
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glPointSizePointerOES(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(_lmPointSprite, size)));

    const lmBlendScope blendScope(blendFunc_);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particleIdx_));

    // Unbinds the buffer and turns off the point-size array and sprite mode so later drawing does
    // not inherit them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDisable(GL_POINT_SPRITE_OES);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
