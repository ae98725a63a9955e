/*
 * Implements the grid actions and their helpers. Starting a grid action either reuses the target
 * node's grid, when its reuse count is positive, or puts a fresh grid from grid() on the node and
 * turns the old one off. The vertex and tiled subclasses reach that grid through typed forwarders.
 * Amplitude actions wrap another interval action, start it on the same target, and before each of
 * its updates set its amplitude rate from a curve over time. LMStopGrid turns off the active grid,
 * and LMReuseGrid adds to its reuse count.
 */
#include "content/grid/LMGridAction.h"

#include "actions/LMReverseTime.h"
#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

#include "Log.h"

#include <cinttypes>
#include <cmath>

// --- LMGridAction -------------------------------------------------------------------------------

LMRef<LMGridAction> LMGridAction::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    // Like every factory here, this hands a new object and its init call to lmInit.
    return lmInit(new LMGridAction, [&](LMGridAction& a) { return a.initWithSize(gridSize, duration); });
}

bool LMGridAction::initWithSize(lmGridSize gridSize, lmTime duration)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    gridSize_ = gridSize;
    return true;
}

LMRef<LMAction> LMGridAction::copy() const
{
    // Rebuilds from size and duration alone; the vertex and tiled subclasses override this to
    // return their own type.
    return actionWithSize(gridSize_, duration_);
}

LMRef<LMFiniteTimeAction> LMGridAction::reverse() const
{
    LMRef<LMAction> forward = copy();
    return LMReverseTime::actionWithAction(static_cast<LMFiniteTimeAction*>(forward.get()));
}

LMRef<LMGridBase> LMGridAction::grid() const
{
    // The base makes no grid. Starting a plain LMGridAction hits this assert, and if execution
    // goes on, the empty ref trips the null check in startWithTarget next.
    LMAssert(false, "GridBase: Abstract class needs implementation");
    return {};
}

bool LMGridAction::isOwnKind(const LMGridBase*) const
{
    // With false here, a plain LMGridAction rejects any grid left for reuse.
    return false;
}

LMGridBase* LMGridAction::targetGrid() const
{
    LMNode* node = lmActionNode(target_);
    return dynamic_cast<LMGridBase*>(node->grid());
}

void LMGridAction::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    LMGridBase* existing = targetGrid();
    // A positive reuse count, as raised by LMReuseGrid, keeps the node's grid and its distortion
    // instead of replacing it.
    if (existing && existing->reuseGrid() > 0) {
        // For example, a 10x10 LMGrid3D left active by one vertex effect passes for another 10x10
        // vertex action. A tiled action's isOwnKind rejects it, and an 8x8 action fails the size
        // check.
        bool reusable = existing->active() && existing->gridSize() == gridSize_ && isOwnKind(existing);
        LMAssert(reusable, "GridBase: Cannot reuse grid");
        existing->reuse();
        return;
    }
    LMRef<LMGridBase> fresh = grid();
    LMAssert(fresh != nullptr, "GridBase: Could not make a %" PRId64 "x%" PRId64 " grid", gridSize_.x, gridSize_.y);
    // An inactive old grid is left as it is; an active one is switched off before the fresh grid
    // takes its place on the node.
    if (existing && existing->active())
        existing->setActive(false);
    lmActionNode(target)->setGrid(fresh.get());
    fresh->setActive(true);
}

// --- LMGrid3DAction -----------------------------------------------------------------------------

LMRef<LMGrid3DAction> LMGrid3DAction::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMGrid3DAction, [&](LMGrid3DAction& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMGrid3DAction::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

LMRef<LMGridBase> LMGrid3DAction::grid() const
{
    return LMGrid3D::gridWithSize(gridSize_);
}

bool LMGrid3DAction::isOwnKind(const LMGridBase* grid) const
{
    return dynamic_cast<const LMGrid3D*>(grid) != nullptr;
}

LMGrid3D* LMGrid3DAction::grid3D() const
{
    // Null without a target, or when the node's grid is not an LMGrid3D (such as a tiled grid);
    // the forwarders below treat that null as no grid.
    return target_ ? dynamic_cast<LMGrid3D*>(lmActionNode(target_)->grid()) : nullptr;
}

lmVertex3F LMGrid3DAction::vertex(lmGridSize pos) const
{
    LMGrid3D* grid = grid3D();
    return grid ? grid->vertex(pos) : lmVertex3F{};
}

lmVertex3F LMGrid3DAction::originalVertex(lmGridSize pos) const
{
    LMGrid3D* grid = grid3D();
    return grid ? grid->originalVertex(pos) : lmVertex3F{};
}

void LMGrid3DAction::setVertex(lmGridSize pos, lmVertex3F vertex)
{
    if (LMGrid3D* grid = grid3D())
        grid->setVertex(pos, vertex);
}

// --- LMTiledGrid3DAction ------------------------------------------------------------------------

LMRef<LMTiledGrid3DAction> LMTiledGrid3DAction::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMTiledGrid3DAction,
                  [&](LMTiledGrid3DAction& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMTiledGrid3DAction::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

LMRef<LMGridBase> LMTiledGrid3DAction::grid() const
{
    return LMTiledGrid3D::gridWithSize(gridSize_);
}

bool LMTiledGrid3DAction::isOwnKind(const LMGridBase* grid) const
{
    return dynamic_cast<const LMTiledGrid3D*>(grid) != nullptr;
}

LMTiledGrid3D* LMTiledGrid3DAction::tiledGrid() const
{
    return target_ ? dynamic_cast<LMTiledGrid3D*>(lmActionNode(target_)->grid()) : nullptr;
}

lmQuad3 LMTiledGrid3DAction::tile(lmGridSize pos) const
{
    LMTiledGrid3D* grid = tiledGrid();
    return grid ? grid->tile(pos) : lmQuad3{};
}

lmQuad3 LMTiledGrid3DAction::originalTile(lmGridSize pos) const
{
    LMTiledGrid3D* grid = tiledGrid();
    return grid ? grid->originalTile(pos) : lmQuad3{};
}

void LMTiledGrid3DAction::setTile(lmGridSize pos, lmQuad3 coords)
{
    if (LMTiledGrid3D* grid = tiledGrid())
        grid->setTile(pos, coords);
}

// --- Amplitude actions --------------------------------------------------------------------------

bool LMAmplitudeAction::initWithAction(LMActionInterval* action, lmTime duration)
{
    // A null inner action fails before the duration is set.
    if (!action || !LMActionInterval::initWithDuration(duration))
        return false;
    // Init resets the exponent to 1, a straight ramp, which is why copies set the rate after
    // building.
    rate_ = 1.0f;
    other_ = LMRef<LMActionInterval>(action);
    return true;
}

void LMAmplitudeAction::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // When the inner action is a grid action, this start is where it sets up the target's grid.
    other_->startWithTarget(target);
}

void LMAmplitudeAction::update(lmTime time)
{
    other_->setAmplitudeRate(amplitudeRateAt(time));
    other_->update(time);
}

namespace {

template <class Amplitude>
LMRef<Amplitude> makeAmplitude(Amplitude* fresh, LMActionInterval* action, lmTime duration)
{
    return lmInit(fresh, [&](Amplitude& a) { return a.initWithAction(action, duration); });
}

// The same amplitude class and exponent around a fresh copy of the effect.
template <class Amplitude>
LMRef<Amplitude> copyAmplitude(const Amplitude& source, LMRef<LMActionInterval> effect)
{
    // Built with the source's duration; the rate is copied afterwards because init has reset it to
    // 1.
    LMRef<Amplitude> copy = Amplitude::actionWithAction(effect.get(), source.duration());
    copy->setRate(source.rate());
    return copy;
}

LMRef<LMActionInterval> copyOf(const LMActionInterval* action)
{
    LMRef<LMAction> copy = action->copy();
    return LMRef<LMActionInterval>(static_cast<LMActionInterval*>(copy.get()));
}

}  // namespace

LMRef<LMAccelDeccelAmplitude> LMAccelDeccelAmplitude::actionWithAction(LMActionInterval* action, lmTime duration)
{
    return makeAmplitude(new LMAccelDeccelAmplitude, action, duration);
}

LMRef<LMAction> LMAccelDeccelAmplitude::copy() const
{
    // The copy wraps its own copy of the inner effect, so the two amplitude actions do not drive
    // one shared effect.
    return copyAmplitude(*this, copyOf(other_.get()));
}

LMRef<LMFiniteTimeAction> LMAccelDeccelAmplitude::reverse() const
{
    // Only the inner effect is reversed and the amplitude class stays, so a reversed
    // LMAccelAmplitude still ramps up while the effect runs backwards.
    return copyAmplitude(*this, lmReverseInterval(other_.get()));
}

float LMAccelDeccelAmplitude::amplitudeRateAt(lmTime time) const
{
    // f rises as 2t to 1 at the midpoint and falls as 2 - 2t after it. With rate 2, t = 0.25 and t
    // = 0.75 both give f = 0.5 and a result of 0.25.
    float f = time * 2;
    if (f > 1)
        f = 2 - f;
    return std::pow(f, rate_);
}

LMRef<LMAccelAmplitude> LMAccelAmplitude::actionWithAction(LMActionInterval* action, lmTime duration)
{
    return makeAmplitude(new LMAccelAmplitude, action, duration);
}

LMRef<LMAction> LMAccelAmplitude::copy() const
{
    return copyAmplitude(*this, copyOf(other_.get()));
}

LMRef<LMFiniteTimeAction> LMAccelAmplitude::reverse() const
{
    return copyAmplitude(*this, lmReverseInterval(other_.get()));
}

float LMAccelAmplitude::amplitudeRateAt(lmTime time) const
{
    // Grows from 0 to 1; with rate 2, t = 0.5 gives 0.25.
    return std::pow(time, rate_);
}

LMRef<LMDeccelAmplitude> LMDeccelAmplitude::actionWithAction(LMActionInterval* action, lmTime duration)
{
    return makeAmplitude(new LMDeccelAmplitude, action, duration);
}

LMRef<LMAction> LMDeccelAmplitude::copy() const
{
    return copyAmplitude(*this, copyOf(other_.get()));
}

LMRef<LMFiniteTimeAction> LMDeccelAmplitude::reverse() const
{
    return copyAmplitude(*this, lmReverseInterval(other_.get()));
}

float LMDeccelAmplitude::amplitudeRateAt(lmTime time) const
{
    // Falls from 1 to 0; with rate 2, t = 0.5 gives 0.25.
    return std::pow(1 - time, rate_);
}

// --- Instant grid actions -----------------------------------------------------------------------

LMRef<LMStopGrid> LMStopGrid::action()
{
    return lmInit(new LMStopGrid, [](LMStopGrid& a) { return a.init(); });
}

LMRef<LMAction> LMStopGrid::copy() const
{
    return action();
}

void LMStopGrid::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    auto* grid = dynamic_cast<LMGridBase*>(lmActionNode(target)->grid());
    // With no grid, or an inactive one, the node is left unchanged.
    if (grid && grid->active())
        grid->setActive(false);
}

LMRef<LMReuseGrid> LMReuseGrid::actionWithTimes(int32_t times)
{
    return lmInit(new LMReuseGrid, [&](LMReuseGrid& a) { return a.initWithTimes(times); });
}

bool LMReuseGrid::initWithTimes(int32_t times)
{
    if (!LMActionInstant::init())
        return false;
    t_ = times;
    return true;
}

LMRef<LMAction> LMReuseGrid::copy() const
{
    return actionWithTimes(t_);
}

void LMReuseGrid::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    auto* grid = dynamic_cast<LMGridBase*>(lmActionNode(target)->grid());
    if (grid && grid->active())
        grid->setReuseGrid(grid->reuseGrid() + t_);
}
