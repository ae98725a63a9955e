/*
 * Implements the mechanism every kind shares. Initialisation records the duration, the incoming
 * scene and, as the outgoing scene, the director's running scene or a fresh empty one. It then
 * turns touch dispatch off and asks the kind for the draw order. A kind's action list ends with
 * finishAction, whose finish resets both scenes and schedules setNewScene; that has the director
 * replace the transition, sets finished_ and turns touches back on. onExit, the destructor and
 * removeOverlay read finished_ to tell a completed transition from one dropped early.
 */
#include "transitions/LMTransitionScene.h"

#include "actions/LMCallFuncActions.h"
#include "director/LMDirector.h"
#include "sprites/LMSprite.h"
#include "touch/LMTouchDispatcher.h"

#include "Log.h"

LMRef<LMTransitionScene> LMTransitionScene::transitionWithDuration(lmTime duration, LMScene* scene)
{
    return lmInit(new LMTransitionScene, [&](LMTransitionScene& t) { return t.initWithDuration(duration, scene); });
}

bool LMTransitionScene::initWithDuration(lmTime duration, LMScene* scene)
{
    LMAssert(scene != nullptr, "Argument scene must be non-nil");
    if (!LMScene::init())
        return false;
    duration_ = duration;
    inScene_ = LMRef<LMScene>(scene);
    outScene_ = LMRef<LMScene>(LMDirector::sharedDirector()->runningScene());
    if (!outScene_)
        outScene_ = LMScene::node();
    LMAssert(inScene_ != outScene_, "Incoming scene must be different from the outgoing scene");
    setTouchDispatch(false);
    // Called last, once every field is set, so an override such as the page turn's can read the
    // kind's own flag. Because the factory calls this after construction, the call reaches the
    // kind's override.
    sceneOrder();
    return true;
}

LMTransitionScene::~LMTransitionScene()
{
    // A null inScene_ means initialisation never got as far as turning touches off, so there is
    // nothing to restore.
    if (inScene_ && !finished_)
        setTouchDispatch(true);
}

void LMTransitionScene::sceneOrder()
{
    inSceneOnTop_ = true;
}

void LMTransitionScene::draw()
{
    LMScene::draw();
    // Example: with inSceneOnTop_ false, the incoming scene is visited first and the outgoing
    // scene is drawn over it.
    LMScene* below = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    LMScene* above = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    below->visit();
    above->visit();
}

void LMTransitionScene::onEnter()
{
    LMScene::onEnter();
    inScene_->onEnter();
}

void LMTransitionScene::onExit()
{
    LMScene::onExit();
    outScene_->onExit();
    // The incoming scene gets its entry-finished call only now, when the transition leaves the
    // stage.
    inScene_->onEnterTransitionDidFinish();
    if (!finished_)
        setTouchDispatch(true);
}

void LMTransitionScene::cleanup()
{
    LMScene::cleanup();
    // The flag is taken from the director at the switch, so the outgoing scene is cleaned up only
    // if the director asked for cleanup then.
    if (sendCleanupToScene_)
        outScene_->cleanup();
}

// A transition replaced before its actions ended is off the stage: it no longer touches the
// scenes, and asks for no switch (which would keep it scheduled, and alive, for good).
void LMTransitionScene::finish()
{
    if (!isRunning())
        return;
    // Leaves the incoming scene visible and the outgoing one hidden. Both are reset to the origin,
    // scale 1 and no rotation, with their cameras restored, so the incoming scene appears
    // untouched after the replace.
    resetScene(inScene_.get(), true);
    resetScene(outScene_.get(), false);
    // An interval of 0 runs it on the next tick, and setNewScene unschedules itself first, so the
    // switch happens once.
    schedule(LM_SELECTOR(LMTransitionScene, setNewScene), 0);
}

void LMTransitionScene::setNewScene(lmTime)
{
    unschedule(LM_SELECTOR(LMTransitionScene, setNewScene));
    LMDirector* director = LMDirector::sharedDirector();
    sendCleanupToScene_ = director->sendCleanupToScene();
    director->replaceScene(inScene_.get());
    finished_ = true;
    setTouchDispatch(true);
    outScene_->setVisible(true);
}

void LMTransitionScene::hideOutShowIn()
{
    inScene_->setVisible(true);
    outScene_->setVisible(false);
}

void LMTransitionScene::removeOverlay(int64_t tag)
{
    // Only when left unfinished does the removal also clean the overlay up.
    removeChildByTag(tag, !finished_);
}

LMRef<LMFiniteTimeAction> LMTransitionScene::finishAction()
{
    return LMCallFunc::actionWithTarget(this, LM_SELECTOR(LMTransitionScene, finish));
}

void LMTransitionScene::resetScene(LMScene* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition({0, 0});
    scene->setScale(1);
    scene->setRotation(0);
    scene->camera()->restore();
}

// Also from a destructor after the dispatcher is gone: then there is nothing to switch on.
void LMTransitionScene::setTouchDispatch(bool on)
{
    if (on) {
        if (LMTouchDispatcher* dispatcher = LMTouchDispatcher::peekSharedDispatcher())
            dispatcher->setDispatchEvents(true);
        return;
    }
    LMTouchDispatcher::sharedDispatcher()->setDispatchEvents(false);
}

bool LMTransitionSceneOriented::initWithDuration(lmTime duration, LMScene* scene, int32_t orientation)
{
    orientation_ = orientation;
    return LMTransitionScene::initWithDuration(duration, scene);
}

LMRef<LMRenderTexture> LMTransitionScene::captureScene(LMScene* scene, bool overBlack)
{
    const Size window = LMDirector::sharedDirector()->winSize();
    // The window size is truncated to whole pixels; for example, a width of 480.5 gives 480.
    LMRef<LMRenderTexture> texture =
        LMRenderTexture::renderTextureWithWidth(static_cast<int>(window.width), static_cast<int>(window.height));
    texture->sprite()->setAnchorPoint({0.5, 0.5});
    texture->setPosition({window.width / 2, window.height / 2});
    texture->setAnchorPoint({0.5, 0.5});
    // Alpha 1 makes the background opaque. Without this flag the texture is not cleared here
    // before the scene is drawn.
    if (overBlack)
        texture->clear(0, 0, 0, 1);
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}
