/*
 * Provides two scene transitions built from actions. One fades through a solid colour layer and
 * swaps the scenes at its midpoint. The other draws both scenes into render textures and fades the
 * outgoing one away over the incoming one. Both add their overlay at z 2 with the kSceneFade tag
 * so onExit can remove it, and both call hideOutShowIn before finishAction.
 */
#include "transitions/LMTransitionFades.h"

#include "actions/LMCallFuncActions.h"
#include "actions/LMFadeActions.h"
#include "actions/LMSequence.h"
#include "director/LMDirector.h"
#include "rendertexture/LMRenderTexture.h"
#include "scenes/LMLayerColor.h"
#include "sprites/LMSprite.h"
#include "support/lmBlend.h"

#include "gl/GLES.h"

bool LMTransitionFade::initWithDuration(lmTime duration, LMScene* scene)
{
    // Fades through black.
    return initWithDuration(duration, scene, {0, 0, 0});
}

bool LMTransitionFade::initWithDuration(lmTime duration, LMScene* scene, lmColor3B color)
{
    // Alpha starts at 0 so the layer's fade-in brings the colour from clear to opaque.
    color_ = {color.r, color.g, color.b, 0};
    return LMTransitionScene::initWithDuration(duration, scene);
}

void LMTransitionFade::onEnter()
{
    LMTransitionScene::onEnter();
    LMRef<LMLayerColor> layer = LMLayerColor::layerWithColor(color_);
    // The incoming scene stays hidden until hideOutShowIn runs at the midpoint.
    inScene_->setVisible(false);
    addChild(layer.get(), 2, kSceneFade);
    // Example: a duration of 1.0 gives 0.5 to fade in, the swap, then 0.5 to fade out.
    const lmTime half = duration_ / 2;
    layer->runAction(LMSequence::actions({LMFadeIn::actionWithDuration(half),
                                          LMCallFunc::actionWithTarget(this, LM_SELECTOR(LMTransitionScene, hideOutShowIn)),
                                          LMFadeOut::actionWithDuration(half), finishAction()})
                         .get());
}

void LMTransitionFade::onExit()
{
    LMTransitionScene::onExit();
    removeOverlay(kSceneFade);
}

void LMTransitionCrossFade::onEnter()
{
    LMTransitionScene::onEnter();
    LMRef<LMLayerColor> layer = LMLayerColor::layerWithColor({0, 0, 0, 0});
    LMRef<LMRenderTexture> inTexture = captureScene(inScene_.get());
    LMRef<LMRenderTexture> outTexture = captureScene(outScene_.get());
    // The incoming texture is added to the frame behind. The outgoing texture is drawn with
    // straight alpha over it, so lowering its opacity reveals the incoming scene.
    inTexture->sprite()->setBlendFunc({GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(kLMBlendFuncStraightAlpha);
    layer->addChild(inTexture.get());
    layer->addChild(outTexture.get());
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);
    // Only the outgoing sprite fades, from 255 to 0 over the whole duration; the swap and finish
    // follow at its end.
    outTexture->sprite()->runAction(
        LMSequence::actions({LMFadeTo::actionWithDuration(duration_, 0),
                             LMCallFunc::actionWithTarget(this, LM_SELECTOR(LMTransitionScene, hideOutShowIn)),
                             finishAction()})
            .get());
    addChild(layer.get(), 2, kSceneFade);
}

void LMTransitionCrossFade::onExit()
{
    removeOverlay(kSceneFade);
    LMTransitionScene::onExit();
}
