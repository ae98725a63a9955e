/*
 * Gives each flip kind its onEnter through one shared routine. That routine builds two
 * orbit-camera actions, each lasting half the duration: the outgoing scene turns away first, then
 * the incoming scene, hidden until then, turns in during the second half. With zoom, both turns
 * also scale the scenes. The kinds differ only in the axis entry and the zoom flag the macro
 * passes.
 */
#include "transitions/LMTransitionFlips.h"

#include "actions/LMActionCamera.h"
#include "actions/LMActionInstant.h"
#include "actions/LMDelayTime.h"
#include "actions/LMScaleActions.h"
#include "actions/LMSequence.h"
#include "actions/LMSpawn.h"

namespace {

// One flip: which orientation turns forwards, and the cameras' azimuths.
struct FlipAxis {
    // The orientation value that makes the turn go by +90 degrees; any other orientation turns by
    // -90.
    int32_t forwardOrientation;
    float inAngleX;
    float outAngleX;
};

constexpr FlipAxis kAxisX{1, 0, 0};
constexpr FlipAxis kAxisY{0, 90, 90};
// The diagonal gives the two cameras opposite angles: -45 for the incoming one and 45 for the
// outgoing one.
constexpr FlipAxis kAxisAngular{1, -45, 45};

// The outgoing scene turns from 0 to ±90 degrees in the first half; the incoming one from 270
// to 360 (or from 90 to 0) in the second.
void runFlip(LMTransitionScene& transition, LMScene* in, LMScene* out, int32_t orientation, FlipAxis axis, bool zoom)
{
    const lmTime half = transition.duration() / 2;
    // Example: kAxisX with orientation 1 is forwards, so delta is 90 and the incoming camera goes
    // from 270 to 360. With orientation 0 the delta is -90 and it goes from 90 to 0.
    const bool forwards = orientation == axis.forwardOrientation;
    const float delta = forwards ? 90 : -90;
    LMRef<LMFiniteTimeAction> inCamera =
        LMOrbitCamera::actionWithDuration(half, 1, 0, forwards ? 270 : 90, delta, axis.inAngleX, 0);
    LMRef<LMFiniteTimeAction> outCamera = LMOrbitCamera::actionWithDuration(half, 1, 0, 0, delta, axis.outAngleX, 0);
    // Kept hidden through the first half so it cannot show over the outgoing turn; the LMShow in
    // its action list reveals it when its own turn starts.
    in->setVisible(false);
    if (zoom) {
        // The incoming scene starts at half size and grows to 1, while the outgoing one shrinks to
        // 0.5. The show runs in the same spawn, at the start of the turn.
        in->setScale(0.5f);
        inCamera = LMSpawn::actions({inCamera, LMScaleTo::actionWithDuration(half, 1), LMShow::action()});
        outCamera = LMSpawn::actions({outCamera, LMScaleTo::actionWithDuration(half, 0.5f)});
    } else {
        inCamera = LMSequence::actions({LMShow::action(), inCamera});
    }
    // Delay, then turn, then finish: the switch is asked for only at the end of the full duration.
    in->runAction(LMSequence::actions({LMDelayTime::actionWithDuration(half), inCamera,
                                       transition.finishAction()})
                      .get());
    // The outgoing scene ends hidden after its half turn, and its trailing delay pads its list to
    // the full duration.
    out->runAction(LMSequence::actions({outCamera, LMHide::action(), LMDelayTime::actionWithDuration(half)}).get());
}

} // namespace

// The base onEnter comes first, so the incoming scene has entered before its actions start.
#define LM_FLIP_ON_ENTER(Kind, axis, zoom)                                                   \
    void Kind::onEnter()                                                                     \
    {                                                                                        \
        LMTransitionScene::onEnter();                                                        \
        runFlip(*this, inScene_.get(), outScene_.get(), orientation_, axis, zoom);           \
    }
LM_FLIP_ON_ENTER(LMTransitionFlipX, kAxisX, false)
LM_FLIP_ON_ENTER(LMTransitionFlipY, kAxisY, false)
LM_FLIP_ON_ENTER(LMTransitionFlipAngular, kAxisAngular, false)
LM_FLIP_ON_ENTER(LMTransitionZoomFlipX, kAxisX, true)
LM_FLIP_ON_ENTER(LMTransitionZoomFlipY, kAxisY, true)
LM_FLIP_ON_ENTER(LMTransitionZoomFlipAngular, kAxisAngular, true)
#undef LM_FLIP_ON_ENTER
