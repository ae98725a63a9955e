/*
 * Builds the vertex list a progress timer draws from its sprite's texture. updateProgress picks
 * updateRadial, a triangle fan around the clamped anchor, or updateBar, a four-vertex strip. Both
 * write through setFlippedVertex, which turns a texture coordinate into a pixel position and
 * mirrors the coordinate for flipped sprites. Changing the type or sprite clears vertexData_ so
 * the next update builds it afresh; otherwise only the vertices that move are rewritten. Colour is
 * copied from the sprite only when the list is rebuilt, and draw feeds vertexData_ to GL straight
 * from client memory.
 */
#include "content/progress/LMProgressTimer.h"

#include "support/lmBlend.h"
#include "support/lmPointMath.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "foundation/VisibleChanges.h"

#include <cfloat>
#include <cstddef>

namespace {

// The corners walked by the radial types, two bits per corner.
constexpr unsigned kProgressTextureCoords = 0x1E;
// The radial walk visits four corners; boundaryTexCoord returns zero for any index outside 0..3.
constexpr int kProgressTextureCoordsCount = 4;
constexpr float kTwoPi = 6.2831855f;

bool isRadial(lmProgressTimerType type)
{
    return type == kLMProgressTimerTypeRadialCCW || type == kLMProgressTimerTypeRadialCW;
}

// Clamping keeps the fan's centre inside the texture even when the node's anchor lies outside
// 0..1.
Point clampedAnchor(Point anchor)
{
    return PointMake(lmClampf(static_cast<float>(anchor.x), 0, 1), lmClampf(static_cast<float>(anchor.y), 0, 1));
}

} // namespace

LMRef<LMProgressTimer> LMProgressTimer::progressWithFile(const std::string& file)
{
    return lmInit(new LMProgressTimer, [&](LMProgressTimer& timer) { return timer.initWithFile(file); });
}

LMRef<LMProgressTimer> LMProgressTimer::progressWithTexture(LMTexture2D* texture)
{
    return lmInit(new LMProgressTimer, [&](LMProgressTimer& timer) { return timer.initWithTexture(texture); });
}

bool LMProgressTimer::initWithFile(const std::string& file)
{
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(file);
    // A texture the cache cannot load makes init fail before any node state is set.
    return texture && initWithTexture(texture.get());
}

bool LMProgressTimer::initWithTexture(LMTexture2D* texture)
{
    if (!LMNode::init())
        return false;
    sprite_ = LMSprite::spriteWithTexture(texture);
    if (!sprite_)
        return false;
    // The vertex list starts empty and no update runs here. Because setPercentage(0) returns early
    // on an equal value, nothing is drawn until the percentage, type or sprite actually changes.
    percentage_ = 0;
    vertexData_.clear();
    setAnchorPoint(PointMake(0.5, 0.5));
    setContentSize(sprite_->contentSize());
    type_ = kLMProgressTimerTypeRadialCCW;
    return true;
}

void LMProgressTimer::setPercentage(float percentage)
{
    // The comparison happens before clamping. Setting 150 twice stores 100 the first time, and the
    // second call still recomputes because 150 ≠ 100.
    if (percentage_ == percentage)
        return;
    percentage_ = lmClampf(percentage, 0, 100);
    updateProgress();
}

// A new type or sprite makes the old vertices meaningless: they are rebuilt at once, so the
// timer keeps showing its percentage.
void LMProgressTimer::setType(lmProgressTimerType type)
{
    if (type == type_)
        return;
    type_ = type;
    vertexData_.clear();
    updateProgress();
}

void LMProgressTimer::setSprite(LMSprite* sprite)
{
    if (sprite == sprite_.get())
        return;
    sprite_ = LMRef<LMSprite>(sprite);
    vertexData_.clear();
    updateProgress();
}

void LMProgressTimer::updateProgress()
{
    VisibleChanges::note();
    if (!sprite_)
        return;
    if (isRadial(type_))
        updateRadial();
    else
        updateBar();
}

// Needs sprite_ to be non-null; it is reached only from the update paths after updateProgress has
// checked this. Without a texture the result is zero.
Point LMProgressTimer::textureMax() const
{
    const LMTexture2D* texture = sprite_->texture();
    return texture ? PointMake(texture->maxS(), texture->maxT()) : PointZero;
}

// For example, with content 100×50 pixels, maxS and maxT of 1, and texCoord (0.5, 0.2), the result
// is (50, 40). The y axis is turned over because t grows downward while positions grow upward.
Point LMProgressTimer::vertexFromTexCoord(Point texCoord) const
{
    const LMTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture || texture->maxS() == 0 || texture->maxT() == 0)
        return PointZero;
    const Size size = texture->contentSizeInPixels();
    return PointMake(static_cast<float>(size.width * texCoord.x / texture->maxS()),
                     static_cast<float>(size.height * (1 - texCoord.y / texture->maxT())));
}

// CCW corner i reads the bit pair that CW corner 3 − i reads, so the two directions walk the same
// corners in opposite orders. Bar types get zero.
Point LMProgressTimer::boundaryTexCoord(int index) const
{
    if (index < 0 || index >= kProgressTextureCoordsCount)
        return PointZero;
    const auto bit = [](int n) { return static_cast<double>((kProgressTextureCoords >> n) & 1); };
    if (type_ == kLMProgressTimerTypeRadialCW)
        return PointMake(bit(2 * index + 1), bit(2 * index));
    if (type_ == kLMProgressTimerTypeRadialCCW)
        return PointMake(bit(7 - 2 * index), bit(6 - 2 * index));
    return PointZero;
}

// vertexData_ must already hold index + 1 entries; the callers size it first.
void LMProgressTimer::setVertex(size_t index, Point texCoord)
{
    const Point position = vertexFromTexCoord(texCoord);
    vertexData_[index].vertices = {static_cast<GLfloat>(position.x), static_cast<GLfloat>(position.y)};
    vertexData_[index].texCoords = {static_cast<GLfloat>(texCoord.x), static_cast<GLfloat>(texCoord.y)};
}

// The position comes from the unflipped coordinate; the texture coordinate is mirrored for a
// flipped sprite.
void LMProgressTimer::setFlippedVertex(size_t index, Point texCoord)
{
    setVertex(index, texCoord);
    const Point tMax = textureMax();
    lmTex2F& tex = vertexData_[index].texCoords;
    if (sprite_->flipX())
        tex.u = static_cast<GLfloat>(tMax.x) - tex.u;
    if (sprite_->flipY())
        tex.v = static_cast<GLfloat>(tMax.y) - tex.v;
}

// index counts the corners passed. The fan holds the centre, twelve o'clock, those corners and a
// final hit vertex, which updateRadial writes last. Colour is set after assign because assign
// leaves zeroed colours.
void LMProgressTimer::fillRadialFan(Point midpoint, Point topMid, Point tMax, int index)
{
    vertexData_.assign(static_cast<size_t>(index + 3), lmV2F_C4B_T2F{});
    updateColor();
    setFlippedVertex(0, midpoint);
    setFlippedVertex(1, topMid);
    for (int k = 0; k < index; ++k)
        setFlippedVertex(static_cast<size_t>(k + 2), lmPointCompMult(boundaryTexCoord(k), tMax));
}

void LMProgressTimer::updateRadial()
{
    const float alpha = percentage_ / 100.f;
    const Point tMax = textureMax();
    const Point midpoint = lmPointCompMult(clampedAnchor(anchorPoint()), tMax);
    const Point topMid = PointMake(midpoint.x, 0);
    // For example, at 25%, CW rotates by 2π × 0.25 and CCW by 2π × 0.75 from twelve o'clock.
    const float angle = kTwoPi * (type_ == kLMProgressTimerTypeRadialCW ? alpha : 1 - alpha);
    const Point percentagePt = lmPointRotateByAngle(topMid, midpoint, angle);

    int index = 0;
    Point hit = topMid;
    // At 100% the fan takes all four corners and the hit stays at twelve o'clock, closing the
    // circle. At 0% it stays three vertices that span no area.
    if (alpha == 1) {
        index = 4;
    } else if (alpha != 0) {
        float minT = FLT_MAX;
        // Five edges are tested, each running from corner i % 4 to corner (i + 3) % 4. The nearest
        // crossing along the ray from the centre, the smallest non-negative t, sets how many
        // corners have been passed.
        for (int i = 0; i <= kProgressTextureCoordsCount; ++i) {
            Point edgeA = lmPointCompMult(boundaryTexCoord(i % 4), tMax);
            Point edgeB = lmPointCompMult(boundaryTexCoord((i + 3) % 4), tMax);
            // The top edge is split at twelve o'clock: its halves are tested as segments.
            if (i == 0)
                edgeB = lmPointLerp(edgeA, edgeB, 0.5f);
            else if (i == 4)
                edgeA = lmPointLerp(edgeA, edgeB, 0.5f);
            float s = 0, t = 0;
            if (!lmPointLineIntersect(edgeA, edgeB, midpoint, percentagePt, &s, &t))
                continue;
            if ((i == 0 || i == 4) && !(s >= 0 && s <= 1))
                continue;
            if (t >= 0 && t < minT) {
                minT = t;
                index = i;
            }
        }
        // The hit is centre + (percentagePt − centre) × minT, where the ray meets the edge.
        hit = PointMake(midpoint.x + (percentagePt.x - midpoint.x) * minT,
                        midpoint.y + (percentagePt.y - midpoint.y) * minT);
    }
    // The fan is rebuilt only when the number of corners passed changes; otherwise only the last
    // vertex moves.
    if (vertexData_.size() != static_cast<size_t>(index + 3))
        fillRadialFan(midpoint, topMid, tMax, index);
    setFlippedVertex(vertexData_.size() - 1, hit);
}

// Each bar type pins two corners at the starting edge and moves two corners to alpha of the way
// across. For example, the default left-to-right bar at 30% with s = 1 puts the moving corners at
// x 0.3.
void LMProgressTimer::updateBar()
{
    const float alpha = percentage_ / 100.f;
    const Point tMax = textureMax();
    const double s = tMax.x, t = tMax.y;
    struct Corner {
        size_t index;
        Point texCoord;
    };
    Corner fixed[2], moving[2];
    switch (type_) {
    case kLMProgressTimerTypeHorizontalBarRL:
        fixed[0] = {2, {s, t}}, fixed[1] = {3, {s, 0}};
        moving[0] = {1, {s * (1 - alpha), 0}}, moving[1] = {0, {s * (1 - alpha), t}};
        break;
    case kLMProgressTimerTypeVerticalBarBT:
        fixed[0] = {1, {0, t}}, fixed[1] = {3, {s, t}};
        moving[0] = {0, {0, t * (1 - alpha)}}, moving[1] = {2, {s, t * (1 - alpha)}};
        break;
    case kLMProgressTimerTypeVerticalBarTB:
        fixed[0] = {0, {0, 0}}, fixed[1] = {2, {s, 0}};
        moving[0] = {1, {0, t * alpha}}, moving[1] = {3, {s, t * alpha}};
        break;
    default:
        fixed[0] = {0, {0, 0}}, fixed[1] = {1, {0, t}};
        moving[0] = {3, {s * alpha, t}}, moving[1] = {2, {s * alpha, 0}};
        break;
    }
    // The fixed corners and the colour are written only when the list is empty, which relies on
    // setType and setSprite clearing it.
    if (vertexData_.empty()) {
        vertexData_.assign(4, lmV2F_C4B_T2F{});
        for (const Corner& corner : fixed)
            setFlippedVertex(corner.index, corner.texCoord);
        updateColor();
    }
    for (const Corner& corner : moving)
        setFlippedVertex(corner.index, corner.texCoord);
}

void LMProgressTimer::updateColor()
{
    if (vertexData_.empty())
        return;
    const lmColor3B colour = sprite_->color();
    const GLubyte opacity = sprite_->opacity();
    lmColor4B c{colour.r, colour.g, colour.b, opacity};
    const LMTexture2D* texture = sprite_->texture();
    if (texture && texture->hasPremultipliedAlpha()) {
        // For example, red 200 at opacity 128 becomes 200 × 128 / 255 = 100 after integer
        // division.
        c.r = static_cast<GLubyte>(c.r * opacity / 255);
        c.g = static_cast<GLubyte>(c.g * opacity / 255);
        c.b = static_cast<GLubyte>(c.b * opacity / 255);
    }
    for (lmV2F_C4B_T2F& vertex : vertexData_)
        vertex.colors = c;
}

void LMProgressTimer::draw()
{
    LMNode::draw();
    // An empty list, such as before the first percentage change, draws nothing.
    if (vertexData_.empty() || !sprite_)
        return;
    const lmBlendScope blendScope(sprite_->blendFunc());
    const LMTexture2D* texture = sprite_->texture();
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name() : 0);

    constexpr GLsizei kStride = sizeof(lmV2F_C4B_T2F);
    const auto* base = reinterpret_cast<const GLubyte*>(vertexData_.data());
    glVertexPointer(2, GL_FLOAT, kStride, base + offsetof(lmV2F_C4B_T2F, vertices));
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(lmV2F_C4B_T2F, texCoords));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(lmV2F_C4B_T2F, colors));
    // The radial list is centre-first for GL_TRIANGLE_FAN, and the four bar vertices are ordered
    // for GL_TRIANGLE_STRIP.
    const GLenum mode = isRadial(type_) ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP;
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertexData_.size()));
}
