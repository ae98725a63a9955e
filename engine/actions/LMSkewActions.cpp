/*
 * Skew actions work like the rotation ones on two axes. The start reduces the node's skews and
 * folds the differences to the short way, and update interpolates linearly. The by-variant reuses
 * those fields and replaces the deltas and the ends after the base start.
 */
#include "actions/LMSkewActions.h"

#include "actions/LMRotateActions.h"
#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

LMRef<LMSkewTo> LMSkewTo::actionWithDuration(lmTime duration, float skewX, float skewY)
{
    return lmInit(new LMSkewTo, [&](LMSkewTo& s) { return s.initWithDuration(duration, skewX, skewY); });
}

bool LMSkewTo::initWithDuration(lmTime duration, float skewX, float skewY)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    endSkewX_ = skewX;
    endSkewY_ = skewY;
    return true;
}

LMRef<LMAction> LMSkewTo::copy() const
{
    return actionWithDuration(duration_, endSkewX_, endSkewY_);
}

void LMSkewTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    LMNode* node = lmActionNode(target);
    // Example: skew X 200 reduces to 20, and a goal of 10 then gives a delta of -10.
    startSkewX_ = lmReduceAngle(node->skewX(), 180);
    deltaX_ = lmShortestTurn(endSkewX_ - startSkewX_);
    startSkewY_ = lmReduceAngle(node->skewY(), 360);
    deltaY_ = lmShortestTurn(endSkewY_ - startSkewY_);
}

void LMSkewTo::update(lmTime time)
{
    LMNode* node = lmActionNode(target_);
    node->setSkewX(startSkewX_ + deltaX_ * time);
    node->setSkewY(startSkewY_ + deltaY_ * time);
}

LMRef<LMSkewBy> LMSkewBy::actionWithDuration(lmTime duration, float deltaSkewX, float deltaSkewY)
{
    return lmInit(new LMSkewBy, [&](LMSkewBy& s) { return s.initWithDuration(duration, deltaSkewX, deltaSkewY); });
}

bool LMSkewBy::initWithDuration(lmTime duration, float deltaSkewX, float deltaSkewY)
{
    if (!LMSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY))
        return false;
    // The relative amounts are kept separately because startWithTarget overwrites the end skews,
    // while copy and reverse still need the amounts.
    skewX_ = deltaSkewX;
    skewY_ = deltaSkewY;
    return true;
}

LMRef<LMAction> LMSkewBy::copy() const
{
    return actionWithDuration(duration_, skewX_, skewY_);
}

LMRef<LMFiniteTimeAction> LMSkewBy::reverse() const
{
    return actionWithDuration(duration_, -skewX_, -skewY_);
}

void LMSkewBy::startWithTarget(LMObject* target)
{
    LMSkewTo::startWithTarget(target);
    deltaX_ = skewX_;
    deltaY_ = skewY_;
    // The end is relative to the reduced start, so skew X 200 by 10 goes from 20 to 30.
    endSkewX_ = startSkewX_ + deltaX_;
    endSkewY_ = startSkewY_ + deltaY_;
}
