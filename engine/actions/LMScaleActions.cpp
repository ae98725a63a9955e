/*
 * Scale actions capture the node's X and Y scale at start, keep per-axis deltas, and set start
 * plus delta times progress in update. The by-variant reuses the same fields: it stores the
 * factors as the end scales and replaces the deltas after the base start.
 */
#include "actions/LMScaleActions.h"

#include "actions/lmActionTarget.h"
#include "nodes/LMNode.h"

LMRef<LMScaleTo> LMScaleTo::actionWithDuration(lmTime duration, float scale)
{
    // A single scale is applied to both axes.
    return actionWithDuration(duration, scale, scale);
}

LMRef<LMScaleTo> LMScaleTo::actionWithDuration(lmTime duration, float scaleX, float scaleY)
{
    return lmInit(new LMScaleTo, [&](LMScaleTo& s) { return s.initWithDuration(duration, scaleX, scaleY); });
}

bool LMScaleTo::initWithDuration(lmTime duration, float scale)
{
    return initWithDuration(duration, scale, scale);
}

bool LMScaleTo::initWithDuration(lmTime duration, float scaleX, float scaleY)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

LMRef<LMAction> LMScaleTo::copy() const
{
    return actionWithDuration(duration_, endScaleX_, endScaleY_);
}

void LMScaleTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    LMNode* node = lmActionNode(target);
    startScaleX_ = node->scaleX();
    startScaleY_ = node->scaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void LMScaleTo::update(lmTime time)
{
    LMNode* node = lmActionNode(target_);
    node->setScaleX(startScaleX_ + deltaX_ * time);
    node->setScaleY(startScaleY_ + deltaY_ * time);
}

LMRef<LMScaleBy> LMScaleBy::actionWithDuration(lmTime duration, float factor)
{
    return actionWithDuration(duration, factor, factor);
}

LMRef<LMScaleBy> LMScaleBy::actionWithDuration(lmTime duration, float factorX, float factorY)
{
    return lmInit(new LMScaleBy, [&](LMScaleBy& s) { return s.initWithDuration(duration, factorX, factorY); });
}

LMRef<LMAction> LMScaleBy::copy() const
{
    // The stored end values are the factors, so the copy multiplies by the same factors.
    return actionWithDuration(duration_, endScaleX_, endScaleY_);
}

LMRef<LMFiniteTimeAction> LMScaleBy::reverse() const
{
    // The inverse of factor 2 is 0.5, so the reversed action halves what the original doubled.
    return actionWithDuration(duration_, 1 / endScaleX_, 1 / endScaleY_);
}

void LMScaleBy::startWithTarget(LMObject* target)
{
    // The base start treats the factors as goal scales, so both deltas are replaced here. Example:
    // start scale 2 and factor 1.5 give a delta of 1, ending at 3.
    LMScaleTo::startWithTarget(target);
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}
