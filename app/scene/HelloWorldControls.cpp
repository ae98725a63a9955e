// HelloWorld's smaller controls: the help cards, rotate and centre, and the answers of the
// paint-mode and share sheets.

#include "scene/HelloWorld.h"

#include "actions/LMMoveActions.h"

#include "sound/InterfaceSound.h"

#include "Log.h"

namespace {

// Seconds each help card takes to slide in or out.
constexpr float kHelpCardSlide = 0.25f;

} // namespace

// --- Help cards ----------------------------------------------------------------------------------

void HelloWorld::showHelpAdjust() { showHelpCard(*helpAdjust_, helpAdjustDisplayed_); }
void HelloWorld::hideHelpAdjust() { hideHelpCard(*helpAdjust_, helpAdjustDisplayed_); }
void HelloWorld::showHelpEffect() { showHelpCard(*helpEffect_, helpEffectDisplayed_); }
void HelloWorld::hideHelpEffect() { hideHelpCard(*helpEffect_, helpEffectDisplayed_); }
void HelloWorld::hideHelpPaint() { hideHelpCard(*helpPaint_, helpPaintDisplayed_); }

void HelloWorld::showHelpScreen() { host_.displayHelp(); }

// The paint card comes at most once: helpPaintShown_ copies the displayed flag, so if showHelpCard
// returned early outside the first run, it stays false and a later call may still show the card.
void HelloWorld::showHelpPaint()
{
    if (helpPaintShown_)
        return;
    showHelpCard(*helpPaint_, helpPaintDisplayed_);
    helpPaintShown_ = helpPaintDisplayed_;
}

// Slides the card to the horizontal centre at its own height and marks it displayed; outside the
// first run nothing moves and the flag keeps its value.
void HelloWorld::showHelpCard(LMSprite& card, bool& displayed)
{
    if (!firstTimeRunning_)
        return;
    card.runAction(LMMoveTo::actionWithDuration(kHelpCardSlide, {size_.width / 2, card.position().y}).get());
    playInterfaceSound("swipein.wav");
    displayed = true;
}

// Moves the card's centre to one and a half screen widths across and clears the flag; a card
// already hidden gets no second slide or sound.
void HelloWorld::hideHelpCard(LMSprite& card, bool& displayed)
{
    if (!displayed)
        return;
    card.runAction(LMMoveTo::actionWithDuration(kHelpCardSlide, {size_.width * 1.5, card.position().y}).get());
    playInterfaceSound("swipeout.wav");
    displayed = false;
}

// --- Rotate and centre ---------------------------------------------------------------------------

void HelloWorld::rotateButton()
{
    playSelectSound();
    // With paint present only the painted sketch turns 90 degrees; otherwise the photo turns and
    // newBaseSprite makes a new sketch from it.
    if (paintPresent_) {
        // The painted sketch turns as it is; there is no sketch to turn while one is made.
        if (finalSprite3_)
            finalSprite3_->setRotation(finalSprite3_->rotation() + 90);
        return;
    }
    baby_->setRotation(baby_->rotation() + 90);
    newBaseSprite();
}

void HelloWorld::centerImageButton()
{
    hideBrushSizeView();
    centreCanvas();
}

void HelloWorld::centreCanvas()
{
    // Undoes the zoom, then puts the paint layer, the three earlier base layers and any sketch
    // back at the screen centre at scale 1.
    host_.resetZoom();
    const Point centre{size_.width / 2, size_.height / 2};
    for (LMRenderTexture* layer :
         {paintLayer_.get(), prevBaseLayer1_.get(), prevBaseLayer2_.get(), prevBaseLayer3_.get()}) {
        layer->setPosition(centre);
        layer->setScale(1.0f);
    }
    if (finalSprite3_) {
        finalSprite3_->setPosition(centre);
        finalSprite3_->setScale(1.0f);
    }
}

// --- Reach ---------------------------------------------------------------------------------------

bool HelloWorld::sceneButtonsOutOfReach() const
{
    const bool aboutShown =
        aboutController_ && aboutController_->isViewLoaded() && aboutController_->view()->superview();
    // Out of reach in any mode but 0, while the paper chooser is up, or while the about view is
    // loaded and sits in a superview.
    return currentMode_ != 0 || paperChooserShown_ || aboutShown;
}

// --- Sheets ----------------------------------------------------------------------------------------

void HelloWorld::paintSheetClickedButtonAtIndex(int64_t index)
{
    // Index 0 undoes, 1 clears all paint, 2 centres the canvas; any other index changes nothing,
    // but the director is resumed after every answer.
    switch (index) {
    case 0: undoAction(); break;
    case 1: clearAllPaint(); break;
    case 2: centreCanvas(); break;
    default: break;
    }
    resumeDirectorIfPaused();
}

void HelloWorld::shareSheetClickedButtonAtIndex(int64_t index)
{
    // Indices 2 and 3 only write a log line; indices past 4 do nothing.
    switch (index) {
    case 0: saveImage(); break;
    case 1: emailButton(); break;
    case 2: lmLog("Grafona: sharing to Facebook is not available"); break;
    case 3: lmLog("twitter button pressed"); break;
    case 4: instagramButton(); break;
    default: break;
    }
}
