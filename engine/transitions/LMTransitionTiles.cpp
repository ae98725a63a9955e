/*
 * Implements the tile transitions. Each onEnter runs a grid effect, calls finish and then stops
 * the grid. The effect runs on the outgoing scene, except for the splits, which run it on the
 * transition itself. The splits run a half-duration split, swap which scene shows, then run the
 * split's reverse, all under one ease-in-out. Rows differ from columns only in action(), and the
 * tile-fade kinds differ only in actionWithSize.
 */
#include "transitions/LMTransitionTiles.h"

#include "actions/LMActionEase.h"
#include "actions/LMCallFuncActions.h"
#include "actions/LMSequence.h"
#include "content/grid/LMGridAction.h"
#include "content/grid/LMTiledGridEffects.h"
#include "director/LMDirector.h"

namespace {

// Square-ish tiles: 12 rows, and as many columns as the window's aspect gives.
lmGridSize tileGridForWindow()
{
    const Size s = LMDirector::sharedDirector()->winSize();
    // Example: a 480 by 320 window gives 18 columns, and 1136 by 640 gives 21.3, truncated to 21.
    return {static_cast<int64_t>(12 * (s.width / s.height)), 12};
}

} // namespace

void LMTransitionTurnOffTiles::sceneOrder()
{
    // The outgoing scene is on top, so as its tiles go they uncover the incoming scene below.
    inSceneOnTop_ = false;
}

void LMTransitionTurnOffTiles::onEnter()
{
    LMTransitionScene::onEnter();
    LMRef<LMActionInterval> turnOff = LMTurnOffTiles::actionWithSize(tileGridForWindow(), duration_);
    outScene_->runAction(
        LMSequence::actions({easeActionWithAction(turnOff.get()), finishAction(), LMStopGrid::action()}).get());
}

LMRef<LMFiniteTimeAction> LMTransitionTurnOffTiles::easeActionWithAction(LMActionInterval* action)
{
    // Wraps the action unchanged.
    return LMRef<LMFiniteTimeAction>(action);
}

void LMTransitionSplitCols::onEnter()
{
    LMTransitionScene::onEnter();
    // Hidden for the first half; hideOutShowIn swaps the two scenes at the midpoint, between the
    // split and its reverse.
    inScene_->setVisible(false);
    LMRef<LMActionInterval> split = action();
    // The split and the swap form one inner sequence, followed by the reverse. The ease then spans
    // the whole list, with finish after it.
    LMRef<LMSequence> splitAndBack = LMSequence::actionOne(
        LMSequence::actionOne(split.get(), LMCallFunc::actionWithTarget(this, LM_SELECTOR(LMTransitionScene, hideOutShowIn)).get())
            .get(),
        split->reverse().get());
    // Run on the transition, not on a scene, so the grid covers whichever scene the transition
    // draws.
    runAction(LMSequence::actions({easeActionWithAction(splitAndBack.get()),
                                   finishAction(), LMStopGrid::action()})
                  .get());
}

LMRef<LMActionInterval> LMTransitionSplitCols::action()
{
    // Three columns over half the duration; the reverse takes the other half, so the whole list
    // lasts the full duration.
    return LMSplitCols::actionWithCols(3, duration_ / 2);
}

LMRef<LMFiniteTimeAction> LMTransitionSplitCols::easeActionWithAction(LMActionInterval* action)
{
    // An ease-in-out of rate 3.
    return LMEaseInOut::actionWithAction(action, 3.0f);
}

LMRef<LMActionInterval> LMTransitionSplitRows::action()
{
    return LMSplitRows::actionWithRows(3, duration_ / 2);
}

void LMTransitionFadeTR::sceneOrder()
{
    // The outgoing scene is drawn on top, so its fading tiles uncover the incoming scene.
    inSceneOnTop_ = false;
}

void LMTransitionFadeTR::onEnter()
{
    LMTransitionScene::onEnter();
    LMRef<LMActionInterval> fade = actionWithSize(tileGridForWindow());
    outScene_->runAction(
        LMSequence::actions({easeActionWithAction(fade.get()), finishAction(), LMStopGrid::action()}).get());
}

LMRef<LMActionInterval> LMTransitionFadeTR::actionWithSize(lmGridSize size)
{
    return LMFadeOutTRTiles::actionWithSize(size, duration_);
}

LMRef<LMFiniteTimeAction> LMTransitionFadeTR::easeActionWithAction(LMActionInterval* action)
{
    return LMRef<LMFiniteTimeAction>(action);
}

LMRef<LMActionInterval> LMTransitionFadeBL::actionWithSize(lmGridSize size)
{
    return LMFadeOutBLTiles::actionWithSize(size, duration_);
}

LMRef<LMActionInterval> LMTransitionFadeUp::actionWithSize(lmGridSize size)
{
    return LMFadeOutUpTiles::actionWithSize(size, duration_);
}

LMRef<LMActionInterval> LMTransitionFadeDown::actionWithSize(lmGridSize size)
{
    return LMFadeOutDownTiles::actionWithSize(size, duration_);
}
