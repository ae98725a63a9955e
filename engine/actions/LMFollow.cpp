/*
 * Each step moves the target so the followed node sits at the window centre: the target's position
 * is half the window size minus the followed node's position. With a world rectangle, init turns
 * it into bounds for that position, and step clamps each axis into them. The action ends when the
 * followed node stops running.
 */
#include "actions/LMFollow.h"

#include "actions/lmActionTarget.h"
#include "director/LMDirector.h"
#include "support/lmPointMath.h"

#include "Log.h"

LMRef<LMFollow> LMFollow::actionWithTarget(LMNode* followedNode)
{
    return lmInit(new LMFollow, [&](LMFollow& f) { return f.initWithTarget(followedNode); });
}

LMRef<LMFollow> LMFollow::actionWithTarget(LMNode* followedNode, Rect worldBoundary)
{
    return lmInit(new LMFollow, [&](LMFollow& f) { return f.initWithTarget(followedNode, worldBoundary); });
}

bool LMFollow::initWithTarget(LMNode* followedNode)
{
    LMAssert(followedNode != nullptr, "Follow: the followed node must be non-nil");
    if (!LMAction::init())
        return false;
    followedNode_ = LMRef<LMNode>(followedNode);
    boundarySet_ = false;
    boundaryFullyCovered_ = false;
    // The window size is read once here. copy carries it over rather than asking the director
    // again.
    Size window = LMDirector::sharedDirector()->winSize();
    fullScreenSize_ = {window.width, window.height};
    halfScreenSize_ = {window.width / 2, window.height / 2};
    return true;
}

bool LMFollow::initWithTarget(LMNode* followedNode, Rect worldBoundary)
{
    if (!initWithTarget(followedNode))
        return false;
    boundarySet_ = true;
    const Rect& world = worldBoundary;
    // Bounds are target positions, not world points. World x from 0 to 2000 with a 480-wide window
    // gives left -1520 and right 0.
    leftBoundary_ = static_cast<float>(-((world.origin.x + world.size.width) - fullScreenSize_.x));
    rightBoundary_ = static_cast<float>(-world.origin.x);
    topBoundary_ = static_cast<float>(-world.origin.y);
    bottomBoundary_ = static_cast<float>(-((world.origin.y + world.size.height) - fullScreenSize_.y));
    // A world narrower (or lower) than the window pins that axis at the middle.
    if (rightBoundary_ < leftBoundary_)
        rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) / 2;
    // The same on the vertical axis. A world 300 high in a 320 window gives top 0 and bottom 20,
    // so both are set to 10.
    if (topBoundary_ < bottomBoundary_)
        topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) / 2;
    boundaryFullyCovered_ = topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_;
    return true;
}

LMRef<LMAction> LMFollow::copy() const
{
    LMRef<LMFollow> copy = LMRef<LMFollow>::adopt(new LMFollow);
    copy->followedNode_ = followedNode_;
    copy->boundarySet_ = boundarySet_;
    copy->boundaryFullyCovered_ = boundaryFullyCovered_;
    copy->halfScreenSize_ = halfScreenSize_;
    copy->fullScreenSize_ = fullScreenSize_;
    copy->leftBoundary_ = leftBoundary_;
    copy->rightBoundary_ = rightBoundary_;
    copy->topBoundary_ = topBoundary_;
    copy->bottomBoundary_ = bottomBoundary_;
    copy->tag_ = tag_;
    return copy;
}

void LMFollow::step(lmTime)
{
    Point followed = followedNode_->position();
    // A 480x320 window and a followed node at (1000, 100) give (-760, 60).
    Point centred = {halfScreenSize_.x - followed.x, halfScreenSize_.y - followed.y};
    if (!boundarySet_) {
        lmActionNode(target_)->setPosition(centred);
        return;
    }
    // With both axes pinned, the target is not moved at all and keeps whatever position it had.
    if (boundaryFullyCovered_)
        return;
    lmActionNode(target_)->setPosition({lmClampf(static_cast<float>(centred.x), leftBoundary_, rightBoundary_),
                                        lmClampf(static_cast<float>(centred.y), bottomBoundary_, topBoundary_)});
}

bool LMFollow::isDone() const
{
    return !followedNode_->isRunning();
}
