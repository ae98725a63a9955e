/*
 * Draws the outgoing scene into a texture over black and hides the real outgoing scene. A radial
 * progress node showing that texture then unwinds from 100 to 0 percent over the duration,
 * uncovering the incoming scene. The clockwise kind changes only the progress type, and onExit
 * removes the wiping node by its tag.
 */
#include "transitions/LMTransitionRadial.h"

#include "actions/LMSequence.h"
#include "content/progress/LMProgressActions.h"
#include "director/LMDirector.h"
#include "rendertexture/LMRenderTexture.h"

void LMTransitionRadialCCW::sceneOrder()
{
    inSceneOnTop_ = false;
}

void LMTransitionRadialCCW::onEnter()
{
    LMTransitionScene::onEnter();
    const Size s = LMDirector::sharedDirector()->winSize();
    const Point centre{s.width / 2, s.height / 2};
    LMRef<LMRenderTexture> capture = captureScene(outScene_.get(), true);
    // The picture stands in for the outgoing scene; the render texture is never drawn itself.
    hideOutShowIn();

    LMRef<LMProgressTimer> wipe = LMProgressTimer::progressWithTexture(capture->sprite()->texture());
    // Render-texture content is upside down.
    wipe->sprite()->setFlipY(true);
    wipe->setType(radialType());
    wipe->setPercentage(100);
    wipe->setPosition(centre);
    wipe->setAnchorPoint({0.5, 0.5});
    // Finish runs once the wipe has reached 0 percent, when nothing of the picture is left.
    wipe->runAction(LMSequence::actions({LMProgressFromTo::actionWithDuration(duration_, 100, 0), finishAction()}).get());
    addChild(wipe.get(), 2, kSceneRadial);
}

void LMTransitionRadialCCW::onExit()
{
    removeOverlay(kSceneRadial);
    LMTransitionScene::onExit();
}
