#pragma once
// A scene that shows the change from the running scene to a new one over a duration, then has
// the director replace it by the new one. Each kind of transition is a subclass that starts its
// actions in onEnter; touch dispatching stays off from creation until the switch.

#include "rendertexture/LMRenderTexture.h"
#include "scenes/LMScene.h"
#include "support/lmTypes.h"

#include <cstdint>

class LMActionInterval;
class LMFiniteTimeAction;

// The child tag of the fade and cross-fade transitions' colour layer.
inline constexpr int64_t kSceneFade = 0xFADEFADE;

// Implemented by the kinds that wrap their main action in an ease.
class LMTransitionEaseScene {
public:
    virtual LMRef<LMFiniteTimeAction> easeActionWithAction(LMActionInterval* action) = 0;

protected:
    ~LMTransitionEaseScene() = default;
};

class LMTransitionScene : public LMScene {
public:
    // The bare mechanism (no actions: it never finishes by itself); kinds use LMTransitionOf.
    static LMRef<LMTransitionScene> transitionWithDuration(lmTime duration, LMScene* scene);
    // Without a running scene the outgoing scene is an empty one, so that every kind can run.
    virtual bool initWithDuration(lmTime duration, LMScene* scene);

    bool isTransition() const override { return true; }
    // Which scene is drawn on top: the incoming one unless a kind says otherwise.
    virtual void sceneOrder();

    // Visits both scenes in the order sceneOrder chose; they are not children.
    void draw() override;
    void onEnter() override;
    // Exits the outgoing scene and completes the incoming one's entry. Left before the switch
    // (replaced by another scene), the transition turns touch dispatching back on.
    void onExit() override;
    void cleanup() override;

    // Resets both scenes and asks for the switch in the next scheduler tick; nothing once the
    // transition is off the stage.
    void finish();
    // The switch: the director replaces the transition by the incoming scene.
    void setNewScene(lmTime dt);
    void hideOutShowIn();
    // The call of finish that ends a kind's last action list.
    LMRef<LMFiniteTimeAction> finishAction();
    // A window-sized picture of `scene`, centred; cleared to opaque black first when asked.
    static LMRef<LMRenderTexture> captureScene(LMScene* scene, bool overBlack = false);

    LMScene* inScene() const { return inScene_.get(); }
    LMScene* outScene() const { return outScene_.get(); }
    lmTime duration() const { return duration_; }
    bool isInSceneOnTop() const { return inSceneOnTop_; }

protected:
    LMTransitionScene() = default;
    // Dropped before the switch, it turns touch dispatching back on.
    ~LMTransitionScene() override;

    // Removes a kind's overlay child (colour layer, captures, wipe). Left before it finished,
    // the transition also cleans the overlay up, so that its unfinished actions, which hold the
    // transition, do not outlive it in the action manager.
    void removeOverlay(int64_t tag);

    LMRef<LMScene> inScene_;
    LMRef<LMScene> outScene_;
    lmTime duration_ = 0;
    bool inSceneOnTop_ = true;
    bool sendCleanupToScene_ = false;

private:
    static void resetScene(LMScene* scene, bool visible);
    static void setTouchDispatch(bool on);

    bool finished_ = false;
};

// Oriented kinds (the flips): orientation 0 or 1 picks the direction of the turn.
class LMTransitionSceneOriented : public LMTransitionScene {
public:
    using LMTransitionScene::initWithDuration;
    virtual bool initWithDuration(lmTime duration, LMScene* scene, int32_t orientation);

    int32_t orientation() const { return orientation_; }

protected:
    LMTransitionSceneOriented() = default;

    int32_t orientation_ = 0;
};

// Gives a kind its factory, transitionWithDuration(duration, scene, extra...), which runs the
// kind's initWithDuration with the same arguments after construction so that its overrides
// (sceneOrder) take part.
template <class Self, class Base>
class LMTransitionOf : public Base {
public:
    template <class... Extra>
    static LMRef<Self> transitionWithDuration(lmTime duration, LMScene* scene, Extra... extra)
    {
        return lmInit(new Self, [&](Self& t) { return t.initWithDuration(duration, scene, extra...); });
    }

protected:
    LMTransitionOf() = default;
};
