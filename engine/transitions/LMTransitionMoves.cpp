/*
 * Implements the moving, scaling and rotating transitions. Each onEnter calls the base onEnter,
 * sets positions, scales and anchors, then runs actions on the scenes, with finishAction ending
 * the list that lasts longest. The MoveIn and SlideIn families share one onEnter through the
 * virtual initScenes and action. A direction kind therefore changes only the start position, and
 * for slides also the move vector and the draw order. Their ease is an ease-out of rate 2.
 */
#include "transitions/LMTransitionMoves.h"

#include "actions/LMActionEase.h"
#include "actions/LMDelayTime.h"
#include "actions/LMJumpActions.h"
#include "actions/LMMoveActions.h"
#include "actions/LMRotateActions.h"
#include "actions/LMScaleActions.h"
#include "actions/LMSequence.h"
#include "actions/LMSpawn.h"
#include "director/LMDirector.h"

namespace {

Size windowSize()
{
    return LMDirector::sharedDirector()->winSize();
}

LMRef<LMFiniteTimeAction> easeOut(LMActionInterval* action)
{
    return LMEaseOut::actionWithAction(action, 2.0f);
}

} // namespace

void LMTransitionRotoZoom::onEnter()
{
    LMTransitionScene::onEnter();
    // Starts almost at zero size, so it cannot be seen until it grows back in the second half.
    inScene_->setScale(0.001f);
    outScene_->setScale(1);
    inScene_->setAnchorPoint({0.5, 0.5});
    outScene_->setAnchorPoint({0.5, 0.5});
    const lmTime half = duration_ / 2;
    // Spins two full turns while shrinking by 0.001 over the first half, then waits out the second
    // half. The incoming scene runs the reverse of this list, so its part falls in the second
    // half, starting from the 0.001 scale set above.
    LMRef<LMFiniteTimeAction> rotoZoom = LMSequence::actions({
        LMSpawn::actions({LMScaleBy::actionWithDuration(half, 0.001f), LMRotateBy::actionWithDuration(half, 720)}),
        LMDelayTime::actionWithDuration(half),
    });
    outScene_->runAction(rotoZoom.get());
    inScene_->runAction(LMSequence::actions({rotoZoom->reverse(), finishAction()}).get());
}

void LMTransitionJumpZoom::onEnter()
{
    LMTransitionScene::onEnter();
    const Size s = windowSize();
    inScene_->setScale(0.5f);
    inScene_->setPosition({s.width, 0});
    inScene_->setAnchorPoint({0.5, 0.5});
    outScene_->setAnchorPoint({0.5, 0.5});
    // Each scene gets its own jump: one action object cannot run on two targets.
    auto jump = [&] { return LMJumpBy::actionWithDuration(duration_ / 4, {-s.width, 0}, s.width / 4, 2); };
    outScene_->runAction(LMSequence::actions({LMScaleTo::actionWithDuration(duration_ / 4, 0.5f), jump()}).get());
    inScene_->runAction(LMSequence::actions({LMDelayTime::actionWithDuration(duration_ / 2), jump(),
                                             LMScaleTo::actionWithDuration(duration_ / 4, 1), finishAction()})
                            .get());
}

// --- Move in --------------------------------------------------------------------------------------

void LMTransitionMoveInL::onEnter()
{
    LMTransitionScene::onEnter();
    initScenes();
    // The ease wraps whatever move action() gives, so subclasses need not override onEnter.
    inScene_->runAction(LMSequence::actions({easeActionWithAction(action().get()), finishAction()}).get());
}

void LMTransitionMoveInL::initScenes()
{
    // One window width left of its resting place; the MoveTo to the origin brings it back from any
    // start.
    inScene_->setPosition({-windowSize().width, 0});
}

LMRef<LMActionInterval> LMTransitionMoveInL::action()
{
    return LMMoveTo::actionWithDuration(duration_, {0, 0});
}

LMRef<LMFiniteTimeAction> LMTransitionMoveInL::easeActionWithAction(LMActionInterval* action)
{
    return easeOut(action);
}

void LMTransitionMoveInR::initScenes()
{
    inScene_->setPosition({windowSize().width, 0});
}

void LMTransitionMoveInT::initScenes()
{
    inScene_->setPosition({0, windowSize().height});
}

void LMTransitionMoveInB::initScenes()
{
    inScene_->setPosition({0, -windowSize().height});
}

// --- Slide in -------------------------------------------------------------------------------------

Size LMTransitionSlideInL::slideDistance()
{
    const Size s = windowSize();
    // Example: a 480 by 320 window gives 479.5 by 319.5.
    return {s.width - 0.5, s.height - 0.5};
}

void LMTransitionSlideInL::sceneOrder()
{
    // The incoming scene is drawn below the outgoing one.
    inSceneOnTop_ = false;
}

void LMTransitionSlideInL::onEnter()
{
    LMTransitionScene::onEnter();
    initScenes();
    // Both scenes run the same move, built separately, and only the outgoing list calls finish.
    // The two moves have equal durations, so they end together.
    inScene_->runAction(easeActionWithAction(action().get()).get());
    outScene_->runAction(LMSequence::actions({easeActionWithAction(action().get()), finishAction()}).get());
}

void LMTransitionSlideInL::initScenes()
{
    // Placed one slide distance to the left; the +distance move brings it to the origin and pushes
    // the outgoing scene one distance to the right.
    inScene_->setPosition({-slideDistance().width, 0});
}

LMRef<LMActionInterval> LMTransitionSlideInL::action()
{
    return LMMoveBy::actionWithDuration(duration_, {slideDistance().width, 0});
}

LMRef<LMFiniteTimeAction> LMTransitionSlideInL::easeActionWithAction(LMActionInterval* action)
{
    return easeOut(action);
}

void LMTransitionSlideInR::sceneOrder()
{
    // The right and bottom kinds draw the incoming scene on top; the left and top kinds draw it
    // underneath.
    inSceneOnTop_ = true;
}

void LMTransitionSlideInR::initScenes()
{
    inScene_->setPosition({slideDistance().width, 0});
}

LMRef<LMActionInterval> LMTransitionSlideInR::action()
{
    return LMMoveBy::actionWithDuration(duration_, {-slideDistance().width, 0});
}

void LMTransitionSlideInT::sceneOrder()
{
    inSceneOnTop_ = false;
}

void LMTransitionSlideInT::initScenes()
{
    inScene_->setPosition({0, slideDistance().height});
}

LMRef<LMActionInterval> LMTransitionSlideInT::action()
{
    return LMMoveBy::actionWithDuration(duration_, {0, -slideDistance().height});
}

void LMTransitionSlideInB::sceneOrder()
{
    inSceneOnTop_ = true;
}

void LMTransitionSlideInB::initScenes()
{
    inScene_->setPosition({0, -slideDistance().height});
}

LMRef<LMActionInterval> LMTransitionSlideInB::action()
{
    return LMMoveBy::actionWithDuration(duration_, {0, slideDistance().height});
}

// --- Shrink and grow --------------------------------------------------------------------------------

void LMTransitionShrinkGrow::onEnter()
{
    LMTransitionScene::onEnter();
    inScene_->setScale(0.001f);
    outScene_->setScale(1);
    // The incoming scene grows about a point right of its centre, and the outgoing scene shrinks
    // about a point left of its centre.
    inScene_->setAnchorPoint({2.0 / 3, 0.5});
    outScene_->setAnchorPoint({1.0 / 3, 0.5});
    // Grows from 0.001 to full size over the whole duration, while the outgoing scene shrinks to
    // 0.01 and then calls finish.
    inScene_->runAction(easeActionWithAction(LMScaleTo::actionWithDuration(duration_, 1).get()).get());
    outScene_->runAction(
        LMSequence::actions({easeActionWithAction(LMScaleTo::actionWithDuration(duration_, 0.01f).get()), finishAction()})
            .get());
}

LMRef<LMFiniteTimeAction> LMTransitionShrinkGrow::easeActionWithAction(LMActionInterval* action)
{
    return easeOut(action);
}
