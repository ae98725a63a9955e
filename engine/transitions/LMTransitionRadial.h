#pragma once
// The outgoing scene, captured into a texture, is wiped away like a clock hand over the
// incoming one.

#include "content/progress/LMProgressTimer.h"
#include "transitions/LMTransitionScene.h"

// The child tag of the wiping progress node.
inline constexpr int64_t kSceneRadial = 0xC001;

// Counter-clockwise.
class LMTransitionRadialCCW : public LMTransitionOf<LMTransitionRadialCCW, LMTransitionScene> {
public:
    void sceneOrder() override;
    virtual lmProgressTimerType radialType() const { return kLMProgressTimerTypeRadialCCW; }
    void onEnter() override;
    void onExit() override;

protected:
    friend LMTransitionOf;
    LMTransitionRadialCCW() = default;
};

// Clockwise.
class LMTransitionRadialCW : public LMTransitionOf<LMTransitionRadialCW, LMTransitionRadialCCW> {
public:
    lmProgressTimerType radialType() const override { return kLMProgressTimerTypeRadialCW; }

protected:
    friend LMTransitionOf;
    LMTransitionRadialCW() = default;
};
