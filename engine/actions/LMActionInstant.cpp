/*
 * Implements the instant actions. Each factory builds its action through lmInit and an init that
 * sets the duration to 0. The whole effect is applied in startWithTarget, after the base start,
 * and the single later step calls an empty update. isDone always returns true, so these actions
 * finish after that one step. Show and Hide reverse to each other and the flips reverse to the
 * opposite flag; toggling and placing use the base reverse, which is a copy of the action.
 */
#include "actions/LMActionInstant.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"
#include "support/LMProtocols.h"

namespace {

// Shared by the factories that take no arguments: lmInit runs the parameterless init on the new
// action.
template <class T>
LMRef<T> made(T* fresh)
{
    return lmInit(fresh, [](T& action) { return action.init(); });
}

LMFlipProtocol* flipTarget(LMObject* target)
{
    return lmActionTargetAs<LMFlipProtocol>(target, "LMFlipProtocol");
}

} // namespace

bool LMActionInstant::init()
{
    if (!LMFiniteTimeAction::init())
        return false;
    // Overwrites whatever duration the finite-time base init left, so an instant action has no
    // length of its own.
    duration_ = 0;
    return true;
}

bool LMActionInstant::isDone() const
{
    return true;
}

void LMActionInstant::step(lmTime)
{
    // The frame time is ignored and the end time 1 is passed, keeping the usual step rule. No
    // class in this file overrides update, so the call does nothing here.
    update(1);
}

void LMActionInstant::update(lmTime)
{
}

LMRef<LMFiniteTimeAction> LMActionInstant::reverse() const
{
    // Used as the reverse by LMToggleVisibility and LMPlace: toggling again, or placing at the
    // same point, undoes nothing.
    return lmCopy(this);
}

LMRef<LMShow> LMShow::action()
{
    return made(new LMShow);
}

LMRef<LMAction> LMShow::copy() const
{
    return action();
}

LMRef<LMFiniteTimeAction> LMShow::reverse() const
{
    return LMHide::action();
}

void LMShow::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    lmActionNode(target)->setVisible(true);
}

LMRef<LMHide> LMHide::action()
{
    return made(new LMHide);
}

LMRef<LMAction> LMHide::copy() const
{
    return action();
}

LMRef<LMFiniteTimeAction> LMHide::reverse() const
{
    return LMShow::action();
}

void LMHide::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    lmActionNode(target)->setVisible(false);
}

LMRef<LMToggleVisibility> LMToggleVisibility::action()
{
    return made(new LMToggleVisibility);
}

LMRef<LMAction> LMToggleVisibility::copy() const
{
    return action();
}

void LMToggleVisibility::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    LMNode* node = lmActionNode(target);
    // Reads the visibility at start, not at creation. Running the same action twice therefore
    // returns the node to its first visibility.
    node->setVisible(!node->visible());
}

LMRef<LMFlipX> LMFlipX::actionWithFlipX(bool flip)
{
    return lmInit(new LMFlipX, [&](LMFlipX& f) { return f.initWithFlipX(flip); });
}

bool LMFlipX::initWithFlipX(bool flip)
{
    if (!LMActionInstant::init())
        return false;
    flipX = flip;
    return true;
}

LMRef<LMAction> LMFlipX::copy() const
{
    return actionWithFlipX(flipX);
}

LMRef<LMFiniteTimeAction> LMFlipX::reverse() const
{
    // Sets the opposite flag, not the flag the target had before. For example,
    // actionWithFlipX(true) reverses to a setFlipX(false).
    return actionWithFlipX(!flipX);
}

void LMFlipX::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    // flipTarget looks the target up as an LMFlipProtocol through lmActionTargetAs.
    flipTarget(target)->setFlipX(flipX);
}

LMRef<LMFlipY> LMFlipY::actionWithFlipY(bool flip)
{
    return lmInit(new LMFlipY, [&](LMFlipY& f) { return f.initWithFlipY(flip); });
}

bool LMFlipY::initWithFlipY(bool flip)
{
    if (!LMActionInstant::init())
        return false;
    flipY = flip;
    return true;
}

LMRef<LMAction> LMFlipY::copy() const
{
    return actionWithFlipY(flipY);
}

LMRef<LMFiniteTimeAction> LMFlipY::reverse() const
{
    return actionWithFlipY(!flipY);
}

void LMFlipY::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    flipTarget(target)->setFlipY(flipY);
}

LMRef<LMPlace> LMPlace::actionWithPosition(Point position)
{
    return lmInit(new LMPlace, [&](LMPlace& p) { return p.initWithPosition(position); });
}

bool LMPlace::initWithPosition(Point where)
{
    if (!LMActionInstant::init())
        return false;
    position = where;
    return true;
}

LMRef<LMAction> LMPlace::copy() const
{
    return actionWithPosition(position);
}

void LMPlace::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    // The stored position is absolute. A copy places at the same point.
    lmActionNode(target)->setPosition(position);
}
