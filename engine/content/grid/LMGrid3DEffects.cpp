/*
 * Grid effect actions that, on each update, rebuild the vertices they touch from the grid's
 * original pose rather than from the previous frame. eachVertex reads originalVertex, lets the
 * effect change a copy, and writes it back with setVertex. strength() is the amplitude times the
 * amplitude rate. The lens, ripple and twirl convert their point positions to pixels with the
 * content scale factor, because the mesh is in pixels. copy() builds a fresh action from the
 * stored parameters.
 */
#include "content/grid/LMGrid3DEffects.h"

#include "files/lmContentScale.h"
#include "support/lmPointMath.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;
// Pi / 2 as a float, used by the page turn.
constexpr float kHalfPi = 1.5707964f;

// The phase of a wave at normalised time t: pi t x waves x 2 plus an offset.
float wavePhase(lmTime t, int32_t waves, double offset)
{
    // Over t from 0 to 1 the sine runs through `waves` full cycles. Example: waves = 2 at t = 0.25
    // gives a phase of pi plus the offset.
    return static_cast<float>(kPi * t * waves * 2 + offset);
}

Point inPixels(Point points)
{
    // Positions are given in points, and multiplying by the scale factor gives pixels.
    return PointMake(points.x * lmContentScaleFactor, points.y * lmContentScaleFactor);
}

// A random offset in [-range, range).
GLfloat shake(int32_t range)
{
    // range must be at least 1, because the modulo uses range * 2; Shaky3D's init rejects smaller
    // values. Example: range 3 gives the integers -3 to 2.
    return static_cast<GLfloat>(std::rand() % (range * 2) - range);
}

template <class Effect, class Change>
void eachVertex(Effect& effect, lmGridSize from, lmGridSize to, Change change)
{
    // Both bounds are inclusive, so the default range from (0,0) to (gx,gy) covers every point of
    // an LMGrid3D.
    for (int64_t i = from.x; i <= to.x; ++i)
        for (int64_t j = from.y; j <= to.y; ++j) {
            // Starting from the original makes each frame independent of the last, so offsets do
            // not build up.
            lmVertex3F v = effect.originalVertex({i, j});
            change(v, i, j);
            effect.setVertex({i, j}, v);
        }
}

template <class Effect, class Change>
void eachVertex(Effect& effect, Change change)
{
    eachVertex(effect, lmGridSize{0, 0}, effect.gridSize(), change);
}

}  // namespace

// --- LMWaves3D ----------------------------------------------------------------------------------

LMRef<LMWaves3D> LMWaves3D::actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMWaves3D, [&](LMWaves3D& a) { return a.initWithWaves(waves, amplitude, gridSize, duration); });
}

bool LMWaves3D::initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    waves_ = waves;
    return true;
}

LMRef<LMAction> LMWaves3D::copy() const
{
    // The copy starts again at amplitude rate 1.
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void LMWaves3D::update(lmTime time)
{
    eachVertex(*this, [&](lmVertex3F& v, int64_t, int64_t) {
        // The phase offset grows along x + y, so the crests run diagonally across the grid.
        v.z += std::sin(wavePhase(time, waves_, (v.y + v.x) * 0.01)) * strength();
    });
}

// --- LMFlipX3D / LMFlipY3D ----------------------------------------------------------------------

LMRef<LMFlipX3D> LMFlipX3D::actionWithDuration(lmTime duration)
{
    return lmInit(new LMFlipX3D, [&](LMFlipX3D& a) { return a.initWithDuration(duration); });
}

LMRef<LMFlipX3D> LMFlipX3D::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMFlipX3D, [&](LMFlipX3D& a) { return a.initWithSize(gridSize, duration); });
}

bool LMFlipX3D::initWithDuration(lmTime duration)
{
    // A flip works on exactly the four corners of a single cell.
    return initWithSize({1, 1}, duration);
}

bool LMFlipX3D::initWithSize(lmGridSize gridSize, lmTime duration)
{
    LMAssert(gridSize == (lmGridSize{1, 1}), "FlipX3D: Grid size must be (1,1)");
    return LMGrid3DAction::initWithSize(gridSize, duration);
}

LMRef<LMAction> LMFlipX3D::copy() const
{
    return actionWithDuration(duration_);
}

namespace {

// The turn of a 1 x 1 grid along one axis. `axis` picks the coordinate (0 x, 1 y); `first` and
// `second` are the two vertex pairs of the normal grid and of the mirrored one.
struct FlipPlan {
    lmGridSize normal[4];
    lmGridSize mirrored[4];
};

template <class Effect>
void flip(Effect& effect, lmTime time, GLfloat lmVertex3F::*axis, const FlipPlan& plan)
{
    // As time goes from 0 to 1, the angle goes from 0 to pi: mz rises and falls back to 0, while m
    // falls from 1 to 0.
    const auto angle = static_cast<float>(kPi * time);
    const float mz = std::sin(angle);
    const float m = std::cos(angle / 2);
    const lmVertex3F p = effect.originalVertex({1, 1});
    const lmVertex3F q = effect.originalVertex({0, 0});
    // The flag is true when the coordinate increases from (0,0) to (1,1) along the axis; it picks
    // which plan's first pair swings.
    const bool normal = p.*axis > q.*axis;
    const lmGridSize* corners = normal ? plan.normal : plan.mirrored;
    const GLfloat edge = normal ? p.*axis : q.*axis;
    // d = edge * (1 - m) slides the first pair from 0 to the edge and the second pair from the
    // edge to 0. Example: edge 480 at time 0.5 gives m ≈ 0.707, d ≈ 140.6 and dz = 120.
    const GLfloat d = edge - edge * m;
    // dz is 0 at both ends; it lifts the first pair and sinks the second so the cell turns through
    // depth.
    const GLfloat dz = std::fabs(std::floor(edge * mz / 4));
    for (int k = 0; k < 4; ++k) {
        lmVertex3F v = effect.originalVertex(corners[k]);
        if (k < 2) {
            v.*axis = d;
            v.z += dz;
        } else {
            v.*axis -= d;
            v.z -= dz;
        }
        effect.setVertex(corners[k], v);
    }
}

}  // namespace

void LMFlipX3D::update(lmTime time)
{
    static const FlipPlan plan = {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}};
    flip(*this, time, &lmVertex3F::x, plan);
}

LMRef<LMFlipY3D> LMFlipY3D::actionWithDuration(lmTime duration)
{
    return lmInit(new LMFlipY3D, [&](LMFlipY3D& a) { return a.initWithDuration(duration); });
}

LMRef<LMAction> LMFlipY3D::copy() const
{
    return actionWithDuration(duration_);
}

void LMFlipY3D::update(lmTime time)
{
    // Pairs (a, c) and (b, d) of the turn about the horizontal axis.
    static const FlipPlan plan = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}};
    flip(*this, time, &lmVertex3F::y, plan);
}

// --- LMLens3D -----------------------------------------------------------------------------------

LMRef<LMLens3D> LMLens3D::actionWithPosition(Point position, float radius, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMLens3D,
                  [&](LMLens3D& a) { return a.initWithPosition(position, radius, gridSize, duration); });
}

bool LMLens3D::initWithPosition(Point position, float radius, lmGridSize gridSize, lmTime duration)
{
    if (!initWithSize(gridSize, duration))
        return false;
    position_ = position;
    // The pixel position is cached, and setPosition keeps it in step with position_.
    positionInPixels_ = inPixels(position);
    radius_ = radius;
    lensEffect_ = 0.7f;
    // The first update then writes the mesh, and later updates write it only after the lens moves.
    dirty_ = true;
    return true;
}

LMRef<LMAction> LMLens3D::copy() const
{
    return actionWithPosition(position_, radius_, gridSize_, duration_);
}

void LMLens3D::setPosition(Point position)
{
    if (position == position_)
        return;
    position_ = position;
    positionInPixels_ = inPixels(position);
    dirty_ = true;
}

void LMLens3D::update(lmTime)
{
    // A lens that has not moved leaves the mesh as it was last written.
    if (!dirty_)
        return;
    // Every vertex is written, so a moved lens leaves no bulge behind at its old place.
    eachVertex(*this, [&](lmVertex3F& v, int64_t, int64_t) {
        Point d = PointMake(positionInPixels_.x - v.x, positionInPixels_.y - v.y);
        auto r = static_cast<float>(lmPointLength(d));
        // Points outside the radius keep their original depth, and so does the centre, because the
        // direction to it cannot be normalised.
        if (r >= radius_ || r <= 0)
            return;
        float pre = (radius_ - r) / radius_;
        if (pre == 0)
            pre = 0.001f;
        // newR = pre^lensEffect * radius. Example: radius 100, r = 50 and lensEffect 0.7 give pre
        // = 0.5, newR ≈ 61.6, and a lift of about 43.
        float newR = std::exp(std::log(pre) * lensEffect_) * radius_;
        Point unit = lmPointNormalize(d);
        // A unit vector scaled by newR has length newR, so the lift depends only on distance from
        // the centre.
        v.z += static_cast<GLfloat>(lmPointLength(PointMake(unit.x * newR, unit.y * newR))) * lensEffect_;
    });
    dirty_ = false;
}

// --- LMRipple3D ---------------------------------------------------------------------------------

LMRef<LMRipple3D> LMRipple3D::actionWithPosition(Point position, float radius, int32_t waves, float amplitude,
                                                 lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMRipple3D, [&](LMRipple3D& a) {
        return a.initWithPosition(position, radius, waves, amplitude, gridSize, duration);
    });
}

bool LMRipple3D::initWithPosition(Point position, float radius, int32_t waves, float amplitude, lmGridSize gridSize,
                                  lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    setPosition(position);
    radius_ = radius;
    waves_ = waves;
    return true;
}

LMRef<LMAction> LMRipple3D::copy() const
{
    return actionWithPosition(position_, radius_, waves_, amplitude_, gridSize_, duration_);
}

void LMRipple3D::setPosition(Point position)
{
    position_ = position;
    positionInPixels_ = inPixels(position);
}

void LMRipple3D::update(lmTime time)
{
    eachVertex(*this, [&](lmVertex3F& v, int64_t, int64_t) {
        auto r = static_cast<float>(lmPointDistance(positionInPixels_, PointMake(v.x, v.y)));
        if (r >= radius_)
            return;
        float rest = radius_ - r;
        // The falloff is squared: at half the radius, a vertex moves a quarter of the full
        // strength.
        float rate = std::pow(rest / radius_, 2.0f);
        // The phase offset depends on distance from the centre, so the crests form rings around
        // it.
        v.z += std::sin(wavePhase(time, waves_, rest * 0.1)) * strength() * rate;
    });
}

// --- LMShaky3D ----------------------------------------------------------------------------------

LMRef<LMShaky3D> LMShaky3D::actionWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMShaky3D, [&](LMShaky3D& a) { return a.initWithRange(range, shakeZ, gridSize, duration); });
}

bool LMShaky3D::initWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration)
{
    // Ranges below 1 are rejected because shake divides by range * 2.
    if (range < 1 || !initWithSize(gridSize, duration))
        return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

LMRef<LMAction> LMShaky3D::copy() const
{
    return actionWithRange(randrange_, shakeZ_, gridSize_, duration_);
}

void LMShaky3D::update(lmTime)
{
    // New random offsets on every update make the mesh jitter from frame to frame, border
    // included.
    eachVertex(*this, [&](lmVertex3F& v, int64_t, int64_t) {
        v.x += shake(randrange_);
        v.y += shake(randrange_);
        if (shakeZ_)
            v.z += shake(randrange_);
    });
}

// --- LMLiquid -----------------------------------------------------------------------------------

LMRef<LMLiquid> LMLiquid::actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMLiquid, [&](LMLiquid& a) { return a.initWithWaves(waves, amplitude, gridSize, duration); });
}

bool LMLiquid::initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    waves_ = waves;
    return true;
}

LMRef<LMAction> LMLiquid::copy() const
{
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void LMLiquid::update(lmTime time)
{
    // The border stays put so the picture keeps its outline.
    eachVertex(*this, lmGridSize{1, 1}, lmGridSize{gridSize_.x - 1, gridSize_.y - 1},
               [&](lmVertex3F& v, int64_t, int64_t) {
                   const GLfloat x = v.x;
                   const GLfloat y = v.y;
                   // Each axis is moved by a wave of its own coordinate, so x and y ripple
                   // independently.
                   v.x += std::sin(wavePhase(time, waves_, x * 0.01)) * strength();
                   v.y += std::sin(wavePhase(time, waves_, y * 0.01)) * strength();
               });
}

// --- LMWaves ------------------------------------------------------------------------------------

LMRef<LMWaves> LMWaves::actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical,
                                        lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMWaves, [&](LMWaves& a) {
        return a.initWithWaves(waves, amplitude, horizontal, vertical, gridSize, duration);
    });
}

bool LMWaves::initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, lmGridSize gridSize,
                            lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    waves_ = waves;
    horizontal_ = horizontal;
    vertical_ = vertical;
    return true;
}

LMRef<LMAction> LMWaves::copy() const
{
    return actionWithWaves(waves_, amplitude_, horizontal_, vertical_, gridSize_, duration_);
}

void LMWaves::update(lmTime time)
{
    eachVertex(*this, [&](lmVertex3F& v, int64_t, int64_t) {
        // vertical moves x by a wave of y, and horizontal moves y by a wave of x; both can be on
        // at once.
        if (vertical_)
            v.x += std::sin(wavePhase(time, waves_, v.y * 0.01)) * strength();
        if (horizontal_)
            v.y += std::sin(wavePhase(time, waves_, v.x * 0.01)) * strength();
    });
}

// --- LMTwirl ------------------------------------------------------------------------------------

LMRef<LMTwirl> LMTwirl::actionWithPosition(Point position, int32_t twirls, float amplitude, lmGridSize gridSize,
                                           lmTime duration)
{
    return lmInit(new LMTwirl, [&](LMTwirl& a) {
        return a.initWithPosition(position, twirls, amplitude, gridSize, duration);
    });
}

bool LMTwirl::initWithPosition(Point position, int32_t twirls, float amplitude, lmGridSize gridSize,
                               lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    setPosition(position);
    twirls_ = twirls;
    return true;
}

LMRef<LMAction> LMTwirl::copy() const
{
    return actionWithPosition(position_, twirls_, amplitude_, gridSize_, duration_);
}

void LMTwirl::setPosition(Point position)
{
    position_ = position;
    positionInPixels_ = inPixels(position);
}

void LMTwirl::update(lmTime time)
{
    const Point c = positionInPixels_;
    // turn swings between -1 and 1, going through twirls_ full cycles; it starts at 0 because
    // cos(pi/2) = 0.
    const auto turn = std::cos(static_cast<float>(kPi / 2 + kPi * time * twirls_ * 2));
    eachVertex(*this, [&](lmVertex3F& v, int64_t i, int64_t j) {
        // The angle grows with the distance in grid cells from the grid's centre, not with the
        // pixel distance from the twirl point.
        Point avg = PointMake(static_cast<double>(i) - gridSize_.x * 0.5, static_cast<double>(j) - gridSize_.y * 0.5);
        double a = lmPointLength(avg) * turn * 0.1 * strength();
        // Rotates the vertex about the twirl point by -a, which is clockwise for positive a with y
        // up.
        double dx = std::sin(a) * (v.y - c.y) + std::cos(a) * (v.x - c.x);
        double dy = std::cos(a) * (v.y - c.y) - std::sin(a) * (v.x - c.x);
        v.x = static_cast<GLfloat>(c.x + dx);
        v.y = static_cast<GLfloat>(c.y + dy);
    });
}

// --- LMPageTurn3D -------------------------------------------------------------------------------

LMRef<LMPageTurn3D> LMPageTurn3D::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMPageTurn3D, [&](LMPageTurn3D& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMPageTurn3D::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

void LMPageTurn3D::update(lmTime time)
{
    // The apex height ay stays at -100 until time 0.25 and then drops quadratically. Example: at
    // time 0.75, tt = 0.5 and ay = -225.
    const float tt = std::max(0.0f, time - 0.25f);
    const float ay = -100 - tt * tt * 500;
    // theta falls from pi/2 at time 0 to 0 at time 1, following the square root, so the cone
    // closes fastest at the start.
    const float theta = kHalfPi - kHalfPi * std::sqrt(time);
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    eachVertex(*this, [&](lmVertex3F& p, int64_t, int64_t) {
        // R is the vertex's distance from the cone apex at (0, ay).
        const float R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
        if (sinTheta <= 0) {
            // Fully turned: the cone has flattened onto the spine, where the page has no width.
            p = {0, R + ay, 0.5f};
            return;
        }
        const float r = R * sinTheta;
        // alpha is the vertex's angle about the apex, and dividing by sinTheta wraps it around the
        // narrowing cone.
        const float alpha = std::asin(p.x / R);
        const float beta = alpha / sinTheta;
        const float cosBeta = std::cos(beta);
        // A vertex wrapped past half a turn is placed on the spine at x = 0.
        p.x = static_cast<double>(beta) <= kPi ? r * std::sin(beta) : 0;
        p.y = R + ay - r * (1 - cosBeta) * sinTheta;
        // z never drops below 0.5.
        p.z = std::max(0.5f, r * (1 - cosBeta) * cosTheta / 7);
    });
}
