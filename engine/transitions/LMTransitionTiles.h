#pragma once
// The transitions that break the outgoing scene into tiles with a tiled grid effect.

#include "transitions/LMTransitionScene.h"

// Tiles of the outgoing scene (on top) switch off in random order.
class LMTransitionTurnOffTiles : public LMTransitionOf<LMTransitionTurnOffTiles, LMTransitionScene>,
                                 public LMTransitionEaseScene {
public:
    void sceneOrder() override;
    void onEnter() override;
    // No ease: the action itself.
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionTurnOffTiles() = default;
};

// Alternate columns of the outgoing scene slide out, the scenes swap, the columns slide back.
class LMTransitionSplitCols : public LMTransitionOf<LMTransitionSplitCols, LMTransitionScene>,
                              public LMTransitionEaseScene {
public:
    void onEnter() override;
    // The split of one half of the duration.
    virtual LMRef<LMActionInterval> action();
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionSplitCols() = default;
};

// The same with rows.
class LMTransitionSplitRows : public LMTransitionOf<LMTransitionSplitRows, LMTransitionSplitCols> {
public:
    LMRef<LMActionInterval> action() override;

protected:
    friend LMTransitionOf;
    LMTransitionSplitRows() = default;
};

// Tiles of the outgoing scene (on top) fade out from the bottom-left corner towards the top right.
class LMTransitionFadeTR : public LMTransitionOf<LMTransitionFadeTR, LMTransitionScene>,
                           public LMTransitionEaseScene {
public:
    void sceneOrder() override;
    void onEnter() override;
    // The tile fade over the grid and the whole duration.
    virtual LMRef<LMActionInterval> actionWithSize(lmGridSize size);
    // No ease: the action itself.
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionFadeTR() = default;
};

#define LM_FADE_TILES_KIND(Kind)                                                   \
    class Kind : public LMTransitionOf<Kind, LMTransitionFadeTR> {                 \
    public:                                                                        \
        LMRef<LMActionInterval> actionWithSize(lmGridSize size) override;          \
                                                                                   \
    protected:                                                                     \
        friend LMTransitionOf;                                                     \
        Kind() = default;                                                          \
    };
// Towards the bottom left, upwards and downwards.
LM_FADE_TILES_KIND(LMTransitionFadeBL)
LM_FADE_TILES_KIND(LMTransitionFadeUp)
LM_FADE_TILES_KIND(LMTransitionFadeDown)
#undef LM_FADE_TILES_KIND
