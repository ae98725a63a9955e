// HelloWorld's paint mode: the paint button, entering and leaving paint mode (zoom range, the
// slides of the on-canvas buttons and the palette, the paint kept over the sketch), and the
// slides of the three paint panels.

#include "scene/HelloWorld.h"

#include "actions/LMCallFuncActions.h"
#include "actions/LMFadeActions.h"
#include "actions/LMMoveActions.h"
#include "actions/LMSequence.h"

#include "Log.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertView.h"

namespace {

// UserDefaults key whose true value records that the paint hint has already been shown.
constexpr const char* kPaintHintKey = "paintHint";
// Opacities on the 0–255 scale of setOpacity. 255 is used when the ink threshold effect is current
// and the split screen is off; otherwise 150 is used.
constexpr int kThresholdPaintOpacity = 255;
constexpr int kDefaultPaintOpacity = 150;

} // namespace

// Wires the undo and paint-exit buttons to their actions. Both start hidden and are shown only by
// paintItemMovementComplete once the paint button has finished its slide.
void HelloWorld::setupPaintModeButtons()
{
    // Pairs each button with the member function it runs. A button the host does not provide is
    // skipped.
    const struct { Button* button; void (HelloWorld::*action)(); } buttons[] = {
        {host_.undoButton(), &HelloWorld::undoButton},
        {host_.paintExitButton(), &HelloWorld::paintButton},
    };
    for (const auto& [button, action] : buttons) {
        if (!button)
            continue;
        // The member pointer is captured by value for each button, and the action fires on touch
        // down, not on release.
        button->addAction(
            [this, action = action](Control*) {
                // A press while the colour picker comes in closes it, as the close bar it brings
                // over these buttons would. Once it is in, what of them still shows acts as itself.
                if (colorPickerComingIn())
                    return paintViewController_->closePalette();
                (this->*action)();
            },
            kControlEventTouchDown);
        button->setHidden(true);
    }
    if (ScrollView* zoom = host_.zoomScrollView())
        zoom->setDelaysContentTouches(true);
    // The undo sheet is built once here and kept in undoActionSheet_ for later use.
    undoActionSheet_ = ActionSheet::actionSheet("", this, "Cancel - Back to drawing?", "",
                                                {"Undo", "Clear All Paint", "Center Image"});
    undoActionSheet_->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    setUndoDisabled();  // nothing painted yet
}

bool HelloWorld::colorPickerComingIn()
{
    // True only while the picker is shown and its slide is still running, for example during the
    // kColorPickerSlideDuration after showColorPickerView.
    return !colorPickerViewHidden_ && colorPickerWrapper_->numberOfRunningActions() > 0;
}

// --- The paint button ----------------------------------------------------------------------------

void HelloWorld::paintButton()
{
    mHelperSpriteArrow_->setVisible(false);
    // The hint check runs before the help check, so the first press shows the hint even while help
    // is on display.
    showPaintHintOnce();
    if (host_.helpOnDisplay())
        return;
    // With the swatch panel out, a press only closes it and does not change mode.
    if (!chooseColorViewHidden_) {
        hideChooseColorView();
        return;
    }
    // Presses are ignored while the lock is held or while a sketch is being made.
    if (paintButtonPressed_ || sketching_)
        return;
    // Paint goes over the sketch where it stays: not over one that a switch slides away or that
    // is still to be made, which paint mode would never bring.
    if (currentMode_ == 0 && !sketchInPlace())
        return;
    // The lock holds until the one-shot timer calls paintButtonPressFinished after
    // kPaintButtonLock. This keeps a double tap from entering and leaving paint mode in one go.
    paintButtonPressed_ = true;
    paintButtonTimer_ = RunLoop::main()->scheduleTimer(kPaintButtonLock, false,
                                                       [this](Timer&) { paintButtonPressFinished(); });
    if (helpAdjustDisplayed_) {
        hideHelpAdjust();
        cogItem_->stopAllActions();
        cogItem_->setScale(1);
    }
    if (helpEffectDisplayed_)
        hideHelpEffect();
    playSelectSound();
    // currentMode_ is 1 while painting and 0 otherwise. enterPaintMode and leavePaintMode set it.
    if (currentMode_ == 0)
        enterPaintMode();
    else
        leavePaintMode();
}

void HelloWorld::showPaintHintOnce()
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // Once the key is set, the hint never shows again. The key is written after show, and the
    // result of synchronize is ignored.
    if (defaults->boolForKey(kPaintHintKey))
        return;
    LMRef<AlertView> hint = AlertView::alertView(
        "Hint", "You can control the brush size by using the pinch gesture to zoom in and out of the image.", this,
        "Ok");
    hint->setTag(kPaintHintAlertTag);
    hint->show();
    defaults->setBool(kPaintHintKey, true);
    (void)defaults->synchronize();
}

// --- Entering and leaving ------------------------------------------------------------------------

void HelloWorld::enterPaintMode()
{
    const Point centre{size_.width / 2, size_.height / 2};
    // With the split screen drawn, both halves are first baked into one sketch, so the paint goes
    // over what the screen showed.
    if (drawHalfNormal_)
        bakeSplitScreen();
    paintCount_ = 0;
    markCanvasChanged();
    // The target is out of the tree while painting. leavePaintMode adds it back at z 0.
    removeChild(target_.get(), true);
    currentMode_ = 1;
    // A zoom range of 1–5 while painting lets pinch change the brush size, as the hint says.
    // leavePaintMode sets the range back to 1–1.
    if (ScrollView* zoom = host_.zoomScrollView()) {
        zoom->setMinimumZoomScale(1);
        zoom->setMaximumZoomScale(5);
    }
    setSettingsPanelsHidden(true);
    menuAlt_->setIsTouchEnabled(false);
    setPaintMode();
    LMSprite* paint = paintLayer_->sprite();
    // Re-entering with paint present restores the sketch as it was before baking and recentres it.
    // It reuses the stored PAINT_OPACITY_ rather than choosing a new one.
    if (paintPresent_) {
        // Painting goes on over the sketch as it was before the paint was baked into it.
        if (originalSketchBeforePaint_)
            finalSprite3_ = std::move(originalSketchBeforePaint_);
        if (finalSprite3_)
            finalSprite3_->setPosition(centre);
        paintLayer_->setPosition(centre);
        clearAlpha(*swapLayer_);
        paint->setOpacity(255);
        paint->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
        return;
    }
    // For fresh paint, for example the ink threshold effect with the split screen off,
    // PAINT_OPACITY_ becomes 255 and the strength slider shows 255. Otherwise both become 150. The
    // paint layer is then cleared.
    const bool inkOverPaint = currentSketchEffect_ == kEffectInkThreshold && !drawHalfNormal_;
    PAINT_OPACITY_ = inkOverPaint ? kThresholdPaintOpacity : kDefaultPaintOpacity;
    if (Slider* strength = brushSizeController_->paintStrengthSlider())
        strength->setValue(static_cast<float>(PAINT_OPACITY_));
    paint->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
    paintLayer_->setPosition(centre);
    clearAlpha(*paintLayer_);
}

// Keeps the current sketch as the one from before the paint and sets the capture flag. It returns
// no sprite itself.
LMSprite* HelloWorld::getPaintLayerSprite()
{
    originalSketchBeforePaint_ = finalSprite3_;
    capturePaint_ = true;
    return nullptr;
}

void HelloWorld::bakeSplitScreen()
{
    // Without a sketch there is nothing to bake, and the split screen stays as drawn.
    if (!finalSprite3_)
        return;
    clearAlpha(*swapLayer_);
    swapLayer_->setPosition({size_.width / 2, size_.height / 2});
    swapLayer_->begin();
    // The background, the sketch and the half overlay are drawn in that order, so each later one
    // lies over the earlier.
    defaultBg_->visit();
    finalSprite3_->visit();
    halfbaby_->visit();
    swapLayer_->end();
    LMRef<LMSprite> baked = swapLayer_->getUIImageFromBufferNew();
    // If the image cannot be taken, finalSprite3_ stays as it was.
    if (!baked) {
        lmLog("Grafona: the split screen could not be drawn into the sketch");
        return;
    }
    // The baked sprite takes the old sketch's position and scale, so the sketch does not jump on
    // screen.
    baked->setPosition(finalSprite3_->position());
    baked->setScale(finalSprite3_->scale());
    finalSprite3_ = baked;
}

void HelloWorld::leavePaintMode()
{
    const Point centre{size_.width / 2, size_.height / 2};
    // Scale and position are reset before anything else, so even an early return leaves the sketch
    // and the paint centred at scale 1.
    paintLayer_->setScale(1);
    paintLayer_->setPosition(centre);
    if (finalSprite3_) {
        finalSprite3_->setScale(1);
        finalSprite3_->setPosition(centre);
    }
    // With the brush-size panel out, the first press only closes it and stays in paint mode. A
    // second press leaves.
    if (!brushSizeViewHidden_) {
        hideBrushSizeView();
        return;
    }
    if (finalSprite3_) {
        baby_->setPosition(finalSprite3_->position());
        baby_->setScale(finalSprite3_->scale());
    }
    // Keeps the unpainted sketch, so re-entering paint mode can put it back and paint on it again.
    if (paintPresent_)
        originalSketchBeforePaint_ = finalSprite3_;
    // The next frame bakes the paint into a new sketch sprite.
    capturePaint_ = paintPresent_;
    // With the split screen on and no paint, a new base sprite is made instead of a capture.
    if (drawHalfNormal_ && !paintPresent_)
        newBaseSprite();
    paintLayer_->setVisible(true);
    addChild(target_.get(), 0);
    currentMode_ = 0;
    markCanvasChanged();
    setSettingsPanelsHidden(false);
    // A range of 1–1 turns zooming off outside paint mode. resetZoom then returns any zoom left
    // over from painting.
    if (ScrollView* zoom = host_.zoomScrollView()) {
        zoom->setMinimumZoomScale(1);
        zoom->setMaximumZoomScale(1);
    }
    host_.resetZoom();
    menuAlt_->setIsTouchEnabled(true);
    hidePaintMode();
}

void HelloWorld::setSettingsPanelsHidden(bool hidden)
{
    // Hides or shows the view of each settings panel in panels_.
    for (const LMRef<SettingsPanel>& panel : panels_)
        panel->view()->setHidden(hidden);
}

// --- Slides of the on-canvas buttons -------------------------------------------------------------

void HelloWorld::slide(LMNode* node, Point to, float duration)
{
    // A node outside the node tree never runs: its action would wait, paused, for ever.
    if (!node || !node->parent())
        return;
    // The move is to an absolute point, so repeated slides to the same point end in the same
    // place.
    node->runAction(LMMoveTo::actionWithDuration(duration, to).get());
}

void HelloWorld::setPaintMode()
{
    const Anchors& a = anchors_;
    // The dots fade out over 0.25 s. hidePaintMode fades them back in over 0.35 s.
    for (const LMRef<LMUIViewWrapper>& dot : dots_)
        dot->runAction(LMFadeOut::actionWithDuration(0.25f).get());
    selectedDot_->runAction(LMFadeOut::actionWithDuration(0.25f).get());
    hideSettingsView();
    // Each button is moved off its anchor along y: 60 for the top-left pair, 75 for the cog and
    // -90 for the bottom row. The arrows move 200 along x.
    slide(buttonWrapper("camera"), offsetBy(a.topLeft, 0, 60), 0.1f);
    slide(buttonWrapper("rotate"), offsetBy(a.topLeftInOne, 0, 60), 0.1f);
    slide(buttonWrapper("cog"), offsetBy(a.topRight, 0, 75), 0.12f);
    LMUIViewWrapper* paintButton = buttonWrapper("paint");
    // inTransition_ stays true until the sequence below ends in paintItemMovementComplete.
    inTransition_ = true;
    // The paint button first slides to 90 below the bottom-centre anchor in 0.2 s. It then jumps
    // instantly to 100 above the top-right anchor and slides down to that anchor in 0.2 s. The
    // callback runs at the end, about 0.4 s in.
    paintButton->runAction(LMSequence::actions({
                                                   LMMoveTo::actionWithDuration(0.2f, offsetBy(a.bottomCenter, 0, -90)),
                                                   LMMoveTo::actionWithDuration(0, offsetBy(a.topRight, 0, 100)),
                                                   LMMoveTo::actionWithDuration(0.2f, a.topRight),
                                                   LMCallBlock::actionWithBlock([this] { paintItemMovementComplete(); }),
                                               })
                               .get());
    slide(buttonWrapper("share"), offsetBy(a.bottomRight, 0, -90), 0.2f);
    slide(buttonWrapper("mail"), offsetBy(a.bottomCenter, 0, -90), 0.2f);
    slide(buttonWrapper("paper"), offsetBy(a.bottomLeft, 0, -90), 0.2f);
    slide(buttonWrapper("previous"), offsetBy(a.leftArrowStartPoint, -200, 0), 0.45f);
    slide(buttonWrapper("next"), offsetBy(a.rightArrowStartPoint, 200, 0), 0.45f);
    // The palette comes from its parked y of -45 down to y 22, keeping its parked x.
    slide(paintViewWrapper_.get(), {paintViewWrapperPoint_.x, 22}, 0.2f);
}

// Runs at the end of the entry sequence. It shows the exit and undo buttons and hides the paint
// item and its wrapper while they are out.
void HelloWorld::paintItemMovementComplete()
{
    Button* exit = host_.paintExitButton();
    Button* undo = host_.undoButton();
    if (exit) {
        exit->setHidden(false);
        // The transform is only logged.
        const AffineTransform t = exit->transform();
        lmLog("exit button transform: [%g %g %g %g %g %g]", t.a, t.b, t.c, t.d, t.tx, t.ty);
    }
    if (undo) {
        undo->setHidden(false);
        // Undo moves 60 along y over 0.2 s. hidePaintMode returns it to the identity over 0.1 s.
        View::animateWithDuration(0.2, [undo] { undo->setTransform(AffineTransformMakeTranslation(0, 60)); });
    }
    inTransition_ = false;
    paintItem_->setVisible(false);
    buttonWrapper("paint")->setVisible(false);
}

// Mirrors setPaintMode. Every button slides back to its anchor, and the paint button goes up past
// top right, jumps to above topRightInOne and ends there before finishedMoveBack.
void HelloWorld::hidePaintMode()
{
    const Anchors& a = anchors_;
    hideHelpPaint();
    if (Button* exit = host_.paintExitButton())
        exit->setHidden(true);
    for (const LMRef<LMUIViewWrapper>& dot : dots_)
        dot->runAction(LMFadeIn::actionWithDuration(0.35f).get());
    selectedDot_->runAction(LMFadeIn::actionWithDuration(0.35f).get());
    if (Button* undo = host_.undoButton())
        View::animateWithDuration(0.1, [undo] { undo->setTransform(AffineTransformIdentity); });
    LMUIViewWrapper* paintButton = buttonWrapper("paint");
    paintButton->setVisible(true);
    paintItem_->setVisible(true);
    inTransition_ = true;
    slide(buttonWrapper("camera"), a.topLeft, 0.25f);
    slide(buttonWrapper("rotate"), a.topLeftInOne, 0.25f);
    slide(buttonWrapper("cog"), a.topRight, 0.25f);
    paintButton->runAction(LMSequence::actions({
                                                   LMMoveTo::actionWithDuration(0.1f, offsetBy(a.topRight, 0, 100)),
                                                   LMMoveTo::actionWithDuration(0, offsetBy(a.topRightInOne, 0, -100)),
                                                   LMMoveTo::actionWithDuration(0.2f, a.topRightInOne),
                                                   LMCallBlock::actionWithBlock([this] { finishedMoveBack(); }),
                                               })
                               .get());
    slide(buttonWrapper("share"), a.bottomRight, 0.25f);
    slide(buttonWrapper("mail"), a.bottomCenter, 0.25f);
    slide(buttonWrapper("paper"), a.bottomLeft, 0.25f);
    slide(buttonWrapper("previous"), a.leftArrowStartPoint, 0.5f);
    slide(buttonWrapper("next"), a.rightArrowStartPoint, 0.5f);
    hideColorPickerView();
    hideChooseColorView();
    // The palette returns to y -45, the height it is parked at in setupPaintPanels.
    slide(paintViewWrapper_.get(), {size_.width / 2, -45}, 0.2f);
    if (!brushSizeViewHidden_)
        hideBrushSizeView();
}

// --- The paint panels ----------------------------------------------------------------------------

void HelloWorld::showBrushSizeView()
{
    // Closes the other two panels, then slides this one to the centre at brushWrapperYPos_, which
    // is 240 after set-up.
    hideHelpPaint();
    if (!colorPickerViewHidden_)
        hideColorPickerView();
    hideChooseColorView();
    slide(brushSizeWrapper_.get(), {size_.width / 2, static_cast<double>(brushWrapperYPos_)}, 0.2f);
    brushSizeViewHidden_ = false;
}

void HelloWorld::hideBrushSizeView()
{
    // The wrapper, the brush and its filler are all parked kPanelParkOffset right of centre.
    const double x = size_.width / 2 + kPanelParkOffset;
    slide(brushSizeWrapper_.get(), {x, static_cast<double>(brushWrapperYPos_)}, 0.2f);
    slide(brush_.get(), {x, static_cast<double>(brushSizeFillerYPos_)}, 0.2f);
    slide(brushSizeFiller_.get(), {x, static_cast<double>(brushSizeFillerYPos_)}, 0.2f);
    brushSizeViewHidden_ = true;
}

void HelloWorld::showChooseColorView()
{
    hideHelpPaint();
    hideBrushSizeView();
    slide(chooseColorWrapper_.get(), {size_.width / 2, static_cast<double>(brushWrapperYPos_)}, 0.2f);
    chooseColorViewHidden_ = false;
}

void HelloWorld::hideChooseColorView()
{
    // Parks the panel at the same offset as the brush-size panel.
    slide(chooseColorWrapper_.get(), {size_.width / 2 + kPanelParkOffset, static_cast<double>(brushWrapperYPos_)}, 0.2f);
    hideHelpPaint();
    chooseColorViewHidden_ = true;
}

void HelloWorld::showColorPickerView()
{
    if (!brushSizeViewHidden_)
        hideBrushSizeView();
    // The picker sits at the centre, 42 above mid-height. When hidden it is parked at 1.5 widths
    // plus 10, for example 490 for a width of 320.
    slide(colorPickerWrapper_.get(), {size_.width / 2, size_.height / 2 + 42}, kColorPickerSlideDuration);
    colorPickerViewHidden_ = false;
}

void HelloWorld::hideColorPickerView()
{
    // The picker disappears: it keeps what was picked.
    if (!colorPickerViewHidden_)
        colorPickerViewController_->viewWillDisappear(false);
    slide(colorPickerWrapper_.get(), {1.5 * size_.width + 10, size_.height / 2 + 42}, kColorPickerSlideDuration);
    colorPickerViewHidden_ = true;
    // The palette is told every time, even when the picker was already hidden.
    paintViewController_->colorPickerWasHidden();
}

void HelloWorld::showColorPickerViewWithCrossHair(Point crosshair, Point gradient)
{
    // The picker is shown first, then its crosshair is set.
    showColorPickerView();
    colorPickerViewController_->setCrosshair(crosshair, gradient);
}
