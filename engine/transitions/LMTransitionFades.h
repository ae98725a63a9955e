#pragma once
// The transitions that fade: through a colour, and from one scene straight into the other.

#include "transitions/LMTransitionScene.h"

// A layer of the colour fades in over the outgoing scene, the scenes swap, and it fades out
// over the incoming one.
class LMTransitionFade : public LMTransitionOf<LMTransitionFade, LMTransitionScene> {
public:
    using LMTransitionScene::initWithDuration;
    // Through black.
    bool initWithDuration(lmTime duration, LMScene* scene) override;
    virtual bool initWithDuration(lmTime duration, LMScene* scene, lmColor3B color);

    void onEnter() override;
    void onExit() override;

protected:
    friend LMTransitionOf;
    LMTransitionFade() = default;

    // The alpha byte stays 0: the layer starts transparent.
    lmColor4B color_{0, 0, 0, 0};
};

// The outgoing scene, captured into a texture, fades out over the captured incoming one.
class LMTransitionCrossFade : public LMTransitionOf<LMTransitionCrossFade, LMTransitionScene> {
public:
    // The scenes show only through their captures.
    void draw() override {}
    void onEnter() override;
    void onExit() override;

protected:
    friend LMTransitionOf;
    LMTransitionCrossFade() = default;
};
