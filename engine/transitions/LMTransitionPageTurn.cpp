/*
 * Runs a page-turn grid effect on whichever scene is the page. Forwards that is the outgoing
 * scene; backwards it is the incoming one, with the effect reversed in time. In each case the list
 * ends with finish and then stops the grid.
 */
#include "transitions/LMTransitionPageTurn.h"

#include "actions/LMActionInstant.h"
#include "actions/LMReverseTime.h"
#include "actions/LMSequence.h"
#include "content/grid/LMGrid3DEffects.h"
#include "content/grid/LMGridAction.h"
#include "director/LMDirector.h"

bool LMTransitionPageTurn::initWithDuration(lmTime duration, LMScene* scene, bool backwards)
{
    back_ = backwards;
    return LMTransitionScene::initWithDuration(duration, scene);
}

void LMTransitionPageTurn::sceneOrder()
{
    inSceneOnTop_ = back_;
}

LMRef<LMActionInterval> LMTransitionPageTurn::actionWithSize(lmGridSize size)
{
    LMRef<LMActionInterval> turn = LMPageTurn3D::actionWithSize(size, duration_);
    if (back_)
        return LMReverseTime::actionWithAction(turn.get());
    return turn;
}

void LMTransitionPageTurn::onEnter()
{
    LMTransitionScene::onEnter();
    const Size s = LMDirector::sharedDirector()->winSize();
    // Example: a 480 by 320 window gets a 16 by 12 grid. A square window is not wider than tall,
    // so it gets 12 by 16.
    const lmGridSize grid = s.width > s.height ? lmGridSize{16, 12} : lmGridSize{12, 16};
    LMRef<LMActionInterval> turn = actionWithSize(grid);
    if (!back_) {
        // Forwards, only the outgoing page moves; the incoming scene lies still underneath it.
        outScene_->runAction(LMSequence::actions({turn, finishAction(), LMStopGrid::action()}).get());
        return;
    }
    // Hidden until the effect's first step, so the flat page never flashes.
    inScene_->setVisible(false);
    inScene_->runAction(LMSequence::actions({LMShow::action(), turn, finishAction(), LMStopGrid::action()}).get());
}
