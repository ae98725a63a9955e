/*
 * Declares the vertex-grid effects. Each is made by a static factory that runs a virtual init on
 * an object from a protected constructor, so outside code cannot build one directly and subclasses
 * can extend init. Waves3D, Ripple3D, Liquid, Waves and Twirl take their strength through
 * LMGrid3DAmplitudeAction. The flips, the lens, the shake and the page turn sit directly on
 * LMGrid3DAction. Effects with a movable centre keep the point position beside a pixel copy, and
 * change it through an out-of-line setPosition rather than an inline setter.
 */
#pragma once
// Effects over a vertex grid. Each update recomputes the mesh from the original vertices.
// Positions are given in points and applied in pixels.

#include "content/grid/LMAmplitudeEffect.h"

// The shared base of the amplitude-driven effects; its protected constructor means it exists only
// as part of a subclass.
class LMGrid3DAmplitudeAction : public LMAmplitudeEffect<LMGrid3DAction> {
protected:
    LMGrid3DAmplitudeAction() = default;
};

class LMWaves3D : public LMGrid3DAmplitudeAction {
public:
    // Factory for this effect; with the constructor protected, this is how outside code gets one.
    static LMRef<LMWaves3D> actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration);
    virtual bool initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMWaves3D() = default;

private:
    // Number of waves stored by initWithWaves; 0 until then.
    int32_t waves_ = 0;
};

// Turns the picture over about the vertical axis; only a 1 x 1 grid is accepted.
class LMFlipX3D : public LMGrid3DAction {
public:
    static LMRef<LMFlipX3D> actionWithDuration(lmTime duration);
    static LMRef<LMFlipX3D> actionWithSize(lmGridSize gridSize, lmTime duration);
    bool initWithDuration(lmTime duration) override;
    // Any size but (1, 1) fails "FlipX3D: Grid size must be (1,1)".
    bool initWithSize(lmGridSize gridSize, lmTime duration) override;
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMFlipX3D() = default;
};

// Turns the picture over about the horizontal axis.
class LMFlipY3D : public LMFlipX3D {
public:
    // FlipY3D declares no init methods, so it inherits FlipX3D's, including the 1 x 1 grid check;
    // it replaces only the factory, copy and update.
    static LMRef<LMFlipY3D> actionWithDuration(lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMFlipY3D() = default;
};

class LMLens3D : public LMGrid3DAction {
public:
    static LMRef<LMLens3D> actionWithPosition(Point position, float radius, lmGridSize gridSize, lmTime duration);
    virtual bool initWithPosition(Point position, float radius, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    // Recomputes the mesh only after the lens moved (and once after it was made).
    void update(lmTime time) override;

    // Default 0.7. The inline setter leaves dirty_ alone, so under the update rule above a new
    // value shows only after the lens moves again.
    float lensEffect() const { return lensEffect_; }
    void setLensEffect(float lensEffect) { lensEffect_ = lensEffect; }
    Point position() const { return position_; }
    void setPosition(Point position);

protected:
    LMLens3D() = default;

private:
    Point position_;
    // Pixel form of position_; the mesh is applied in pixels, so this copy has to change whenever
    // position_ does.
    Point positionInPixels_;
    float radius_ = 0;
    float lensEffect_ = 0.7f;
    bool dirty_ = true;
};

class LMRipple3D : public LMGrid3DAmplitudeAction {
public:
    static LMRef<LMRipple3D> actionWithPosition(Point position, float radius, int32_t waves, float amplitude,
                                                lmGridSize gridSize, lmTime duration);
    virtual bool initWithPosition(Point position, float radius, int32_t waves, float amplitude, lmGridSize gridSize,
                                  lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

    Point position() const { return position_; }
    void setPosition(Point position);

protected:
    LMRipple3D() = default;

private:
    Point position_;
    Point positionInPixels_;
    // Radius of the ripple around position_, 0 until initialised.
    float radius_ = 0;
    int32_t waves_ = 0;
};

// Moves every vertex by a random amount in [-range, range) per axis, every frame.
class LMShaky3D : public LMGrid3DAction {
public:
    // Null for a range below 1.
    static LMRef<LMShaky3D> actionWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration);
    virtual bool initWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMShaky3D() = default;

private:
    // Half-width of the per-axis offset, taken from initWithRange.
    int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

class LMLiquid : public LMGrid3DAmplitudeAction {
public:
    static LMRef<LMLiquid> actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration);
    virtual bool initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMLiquid() = default;

private:
    int32_t waves_ = 0;
};

class LMWaves : public LMGrid3DAmplitudeAction {
public:
    static LMRef<LMWaves> actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical,
                                          lmGridSize gridSize, lmTime duration);
    virtual bool initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, lmGridSize gridSize,
                               lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMWaves() = default;

private:
    int32_t waves_ = 0;
    // Waves chooses which axes move with these two flags, both set by initWithWaves.
    bool vertical_ = false;
    bool horizontal_ = false;
};

class LMTwirl : public LMGrid3DAmplitudeAction {
public:
    static LMRef<LMTwirl> actionWithPosition(Point position, int32_t twirls, float amplitude, lmGridSize gridSize,
                                             lmTime duration);
    virtual bool initWithPosition(Point position, int32_t twirls, float amplitude, lmGridSize gridSize,
                                  lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

    Point position() const { return position_; }
    void setPosition(Point position);

protected:
    LMTwirl() = default;

private:
    Point position_;
    Point positionInPixels_;
    // Number of twirls, set by initWithPosition.
    int32_t twirls_ = 0;
};

// A page curling over a cone from its bottom-right corner.
class LMPageTurn3D : public LMGrid3DAction {
public:
    // Needs nothing beyond a grid size and a duration, so it declares no init and relies on the
    // inherited initWithSize.
    static LMRef<LMPageTurn3D> actionWithSize(lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMPageTurn3D() = default;
};
