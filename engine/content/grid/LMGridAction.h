#pragma once
// Timed actions that distort their target's picture through a grid: starting one gives the
// target a grid of the action's kind (or keeps a grid set up for reuse); updates move the mesh.

#include "actions/LMActionInstant.h"
#include "actions/LMActionInterval.h"
#include "content/grid/LMGrid.h"

class LMGridAction : public LMActionInterval {
public:
    static LMRef<LMGridAction> actionWithSize(lmGridSize gridSize, lmTime duration);
    virtual bool initWithSize(lmGridSize gridSize, lmTime duration);

    LMRef<LMAction> copy() const override;
    // This action played backwards.
    LMRef<LMFiniteTimeAction> reverse() const override;
    // A grid left for reuse must be active and of this action's size and kind, or the start
    // fails "GridBase: Cannot reuse grid".
    void startWithTarget(LMObject* target) override;

    // A new grid of the action's kind and size.
    virtual LMRef<LMGridBase> grid() const;

    lmGridSize gridSize() const { return gridSize_; }
    void setGridSize(lmGridSize gridSize) { gridSize_ = gridSize; }

protected:
    LMGridAction() = default;
    using LMActionInterval::initWithDuration;
    // Whether an existing grid is of the kind grid() makes.
    virtual bool isOwnKind(const LMGridBase* grid) const;
    // The target's grid, when it has one.
    LMGridBase* targetGrid() const;

    lmGridSize gridSize_;
};

class LMGrid3DAction : public LMGridAction {
public:
    static LMRef<LMGrid3DAction> actionWithSize(lmGridSize gridSize, lmTime duration);

    LMRef<LMAction> copy() const override;
    LMRef<LMGridBase> grid() const override;

    // Forward to the target's grid; without a vertex grid they read zeros and write nothing.
    lmVertex3F vertex(lmGridSize pos) const;
    lmVertex3F originalVertex(lmGridSize pos) const;
    void setVertex(lmGridSize pos, lmVertex3F vertex);

protected:
    LMGrid3DAction() = default;
    bool isOwnKind(const LMGridBase* grid) const override;
    LMGrid3D* grid3D() const;
};

class LMTiledGrid3DAction : public LMGridAction {
public:
    static LMRef<LMTiledGrid3DAction> actionWithSize(lmGridSize gridSize, lmTime duration);

    LMRef<LMAction> copy() const override;
    LMRef<LMGridBase> grid() const override;

    // Forward to the target's grid; without a tiled grid they read zeros and write nothing.
    lmQuad3 tile(lmGridSize pos) const;
    lmQuad3 originalTile(lmGridSize pos) const;
    void setTile(lmGridSize pos, lmQuad3 coords);

protected:
    LMTiledGrid3DAction() = default;
    bool isOwnKind(const LMGridBase* grid) const override;
    LMTiledGrid3D* tiledGrid() const;
};

// Ramps an effect's amplitude rate over the amplitude action's own duration, then updates the
// effect with the same time. The effect is started with it but not stopped with it.
class LMAmplitudeAction : public LMActionInterval {
public:
    virtual bool initWithAction(LMActionInterval* action, lmTime duration);

    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

    // The exponent of the ramp.
    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    LMActionInterval* inner() const { return other_.get(); }

protected:
    LMAmplitudeAction() = default;
    using LMActionInterval::initWithDuration;
    virtual float amplitudeRateAt(lmTime time) const = 0;

    float rate_ = 1.0f;
    LMRef<LMActionInterval> other_;
};

// Rises to full amplitude at the middle and falls back.
class LMAccelDeccelAmplitude : public LMAmplitudeAction {
public:
    static LMRef<LMAccelDeccelAmplitude> actionWithAction(LMActionInterval* action, lmTime duration);
    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMAccelDeccelAmplitude() = default;
    float amplitudeRateAt(lmTime time) const override;
};

class LMAccelAmplitude : public LMAmplitudeAction {
public:
    static LMRef<LMAccelAmplitude> actionWithAction(LMActionInterval* action, lmTime duration);
    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMAccelAmplitude() = default;
    float amplitudeRateAt(lmTime time) const override;
};

class LMDeccelAmplitude : public LMAmplitudeAction {
public:
    static LMRef<LMDeccelAmplitude> actionWithAction(LMActionInterval* action, lmTime duration);
    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMDeccelAmplitude() = default;
    float amplitudeRateAt(lmTime time) const override;
};

// Deactivates the target's active grid, which puts the director's projection back.
class LMStopGrid : public LMActionInstant {
public:
    static LMRef<LMStopGrid> action();
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMStopGrid() = default;
};

// Lets the next `times` grid actions continue from the target's current distortion.
class LMReuseGrid : public LMActionInstant {
public:
    static LMRef<LMReuseGrid> actionWithTimes(int32_t times);
    virtual bool initWithTimes(int32_t times);
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMReuseGrid() = default;
    using LMActionInstant::init;

private:
    int32_t t_ = 0;
};
