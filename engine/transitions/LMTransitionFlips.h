#pragma once
// The transitions that turn the outgoing scene away about an axis, then turn the incoming one
// in (with a zoom for the ZoomFlip kinds). Orientation picks the direction of the turn.

#include "transitions/LMTransitionScene.h"

#define LM_FLIP_KIND(Kind)                                                         \
    class Kind : public LMTransitionOf<Kind, LMTransitionSceneOriented> {          \
    public:                                                                        \
        void onEnter() override;                                                   \
                                                                                   \
    protected:                                                                     \
        friend LMTransitionOf;                                                     \
        Kind() = default;                                                          \
    };
// About the vertical axis, the horizontal axis and a diagonal.
LM_FLIP_KIND(LMTransitionFlipX)
LM_FLIP_KIND(LMTransitionFlipY)
LM_FLIP_KIND(LMTransitionFlipAngular)
LM_FLIP_KIND(LMTransitionZoomFlipX)
LM_FLIP_KIND(LMTransitionZoomFlipY)
LM_FLIP_KIND(LMTransitionZoomFlipAngular)
#undef LM_FLIP_KIND
