#pragma once
// The outgoing scene curls away like a book page; backwards, the incoming scene is laid down
// over it like a page turned back.

#include "transitions/LMTransitionScene.h"

class LMTransitionPageTurn : public LMTransitionOf<LMTransitionPageTurn, LMTransitionScene> {
public:
    using LMTransitionScene::initWithDuration;
    // The flag is set before the base initialiser, whose sceneOrder reads it.
    virtual bool initWithDuration(lmTime duration, LMScene* scene, bool backwards);

    // The turning page is drawn on top: the incoming one exactly when turning backwards.
    void sceneOrder() override;
    // The page-turn effect over the grid and the duration, run backwards in time when turning back.
    LMRef<LMActionInterval> actionWithSize(lmGridSize size);
    void onEnter() override;

    bool isBackwards() const { return back_; }

protected:
    friend LMTransitionOf;
    LMTransitionPageTurn() = default;

    bool back_ = false;
};
