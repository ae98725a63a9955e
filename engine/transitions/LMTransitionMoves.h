#pragma once
// The transitions that move, scale and rotate the two scenes.

#include "transitions/LMTransitionScene.h"

#include "Geometry.h"

// The outgoing scene shrinks away spinning, then the incoming one grows in spinning back.
class LMTransitionRotoZoom : public LMTransitionOf<LMTransitionRotoZoom, LMTransitionScene> {
public:
    void onEnter() override;

protected:
    friend LMTransitionOf;
    LMTransitionRotoZoom() = default;
};

// The outgoing scene shrinks and jumps away; the incoming one jumps in and grows.
class LMTransitionJumpZoom : public LMTransitionOf<LMTransitionJumpZoom, LMTransitionScene> {
public:
    void onEnter() override;

protected:
    friend LMTransitionOf;
    LMTransitionJumpZoom() = default;
};

// The incoming scene moves in from the left over the outgoing one.
class LMTransitionMoveInL : public LMTransitionOf<LMTransitionMoveInL, LMTransitionScene>,
                            public LMTransitionEaseScene {
public:
    void onEnter() override;
    // Where the incoming scene starts.
    virtual void initScenes();
    // The incoming scene's move, before its ease.
    virtual LMRef<LMActionInterval> action();
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionMoveInL() = default;
};

#define LM_MOVE_IN_KIND(Kind)                                                      \
    class Kind : public LMTransitionOf<Kind, LMTransitionMoveInL> {                \
    public:                                                                        \
        void initScenes() override;                                                \
                                                                                   \
    protected:                                                                     \
        friend LMTransitionOf;                                                     \
        Kind() = default;                                                          \
    };
// From the right, the top and the bottom.
LM_MOVE_IN_KIND(LMTransitionMoveInR)
LM_MOVE_IN_KIND(LMTransitionMoveInT)
LM_MOVE_IN_KIND(LMTransitionMoveInB)
#undef LM_MOVE_IN_KIND

// The incoming scene slides in from the left, pushing the outgoing one out (drawn on top).
class LMTransitionSlideInL : public LMTransitionOf<LMTransitionSlideInL, LMTransitionScene>,
                             public LMTransitionEaseScene {
public:
    void sceneOrder() override;
    void onEnter() override;
    virtual void initScenes();
    // The move both scenes make, before its ease.
    virtual LMRef<LMActionInterval> action();
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionSlideInL() = default;
    // Half a point short of the window, so the two scenes overlap by a seam-free half point.
    static Size slideDistance();
};

#define LM_SLIDE_IN_KIND(Kind)                                                     \
    class Kind : public LMTransitionOf<Kind, LMTransitionSlideInL> {               \
    public:                                                                        \
        void sceneOrder() override;                                                \
        void initScenes() override;                                                \
        LMRef<LMActionInterval> action() override;                                 \
                                                                                   \
    protected:                                                                     \
        friend LMTransitionOf;                                                     \
        Kind() = default;                                                          \
    };
// From the right, the top and the bottom.
LM_SLIDE_IN_KIND(LMTransitionSlideInR)
LM_SLIDE_IN_KIND(LMTransitionSlideInT)
LM_SLIDE_IN_KIND(LMTransitionSlideInB)
#undef LM_SLIDE_IN_KIND

// The outgoing scene shrinks to the left while the incoming one grows from the right.
class LMTransitionShrinkGrow : public LMTransitionOf<LMTransitionShrinkGrow, LMTransitionScene>,
                               public LMTransitionEaseScene {
public:
    void onEnter() override;
    LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) override;

protected:
    friend LMTransitionOf;
    LMTransitionShrinkGrow() = default;
};
