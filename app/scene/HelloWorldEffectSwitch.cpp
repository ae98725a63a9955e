// HelloWorld's effect switches (the arrows, the slide, the page dots), the settings panels (the
// cog's slide, the sliders and split-screen switches taken into the parameters) and the paint
// warnings that hold a change back while paint lies over the sketch.

#include "scene/HelloWorld.h"

#include "actions/LMCallFuncActions.h"
#include "actions/LMMoveActions.h"
#include "actions/LMRepeatForever.h"
#include "actions/LMScaleActions.h"
#include "actions/LMSequence.h"
#include "director/LMDirector.h"

#include "Log.h"

#include <cmath>

namespace {

// Panel number (as in "settings", "settings2" .. "settings7") of each effect, 0..6.
constexpr int kPanelOfEffect[kSketchEffectCount] = {7, 1, 3, 6, 2, 5, 4};

// Each connected slider and the parameter it sets. Integers are rounded to the nearest with
// halves away from zero; the erosion strength is kept as a rounded float, the colour weight as read.
enum class Stored { Rounded, RoundedFloat, AsRead };
// Exactly one of intField and floatField is set: Rounded rows use intField, RoundedFloat and
// AsRead rows use floatField, which is the member parameterDidChange writes through.
struct SliderBinding {
    int panel;
    const char* outlet;
    int EffectParameters::*intField;
    float EffectParameters::*floatField;
    Stored stored;
};
// A slider's row index is captured when it is bound and read back on each change, so every row
// must name the member its stored kind expects; panel numbers run 1..7 as panel() takes them.
constexpr SliderBinding kSliderBindings[] = {
    {1, "strength", &EffectParameters::strengthVal, nullptr, Stored::Rounded},
    {1, "blurRadius", &EffectParameters::blurVal, nullptr, Stored::Rounded},
    {2, "blurStrength", &EffectParameters::otherSketchEffectBlurVal, nullptr, Stored::Rounded},
    {3, "threshVal", &EffectParameters::thresholdEffectVal, nullptr, Stored::Rounded},
    {4, "blurVal", &EffectParameters::colourPencilEffectBlurVal, nullptr, Stored::Rounded},
    {5, "strength", &EffectParameters::colourSketchStrengthVal, nullptr, Stored::Rounded},
    {5, "blurRadius", &EffectParameters::colourSketchBlurVal, nullptr, Stored::Rounded},
    {5, "opacityVal", nullptr, &EffectParameters::colourSketchOpacityVal, Stored::AsRead},
    {6, "strength", &EffectParameters::edgeStrengthVal, nullptr, Stored::Rounded},
    {6, "outlineDarkness", &EffectParameters::edgeOutlineDarknessVal, nullptr, Stored::Rounded},
    {7, "strength", nullptr, &EffectParameters::maxStrengthValue, Stored::RoundedFloat},
};

// Shown for an effect switch while paint lies over the sketch.
constexpr const char* kChangeEffectMessage =
    "The effect type cannot be changed while the image is painted. Do you want to erase the paint and "
    "continue to apply the new effect?";
// Shared by the slider and split-screen warnings; their tags tell them apart when answered.
constexpr const char* kSettingsMessage =
    "Sketch settings cannot be modified while the image is painted. Do you want to erase the paint and "
    "continue to apply the setting?";

// Tolerates a timer never scheduled.
void invalidate(LMRef<Timer>& timer)
{
    if (timer)
        timer->invalidate();
}

// A sprite that draws as `photo` does, on the same texture, wherever it is placed.
LMRef<LMSprite> standInOf(const LMSprite& photo)
{
    // Copies texture, texture rect, anchor, scale and rotation but not position, so the caller
    // places the copy.
    LMRef<LMSprite> copy = LMSprite::spriteWithTexture(photo.texture(), photo.textureRect());
    copy->setAnchorPoint(photo.anchorPoint());
    copy->setScaleX(photo.scaleX());
    copy->setScaleY(photo.scaleY());
    copy->setRotation(photo.rotation());
    return copy;
}

} // namespace

// --- Panels and their controls -------------------------------------------------------------------

SettingsPanel* HelloWorld::panelForEffect(int effect) const
{
    // Maps an effect to its panel through kPanelOfEffect, e.g. effect 0 to panel 7 and effect 2 to
    // panel 3; an effect out of range or fewer than 7 panels gives null.
    if (effect < 0 || effect >= kSketchEffectCount || panels_.size() < 7)
        return nullptr;
    return panel(kPanelOfEffect[effect]);
}

// Without all 7 panels nothing is bound, since the table names panels up to 7.
void HelloWorld::bindParameterControls()
{
    if (panels_.size() < 7)
        return;
    for (size_t index = 0; index < std::size(kSliderBindings); ++index) {
        const SliderBinding& binding = kSliderBindings[index];
        Slider* slider = panel(binding.panel)->slider(binding.outlet);
        if (!slider)
            continue;
        // Each slider first shows the value in force, an int widened to float, so a drag starts
        // from the current parameter.
        slider->setValue(binding.intField ? static_cast<float>(parameters_.*binding.intField)
                                          : parameters_.*binding.floatField);
        // A panel without that outlet is skipped; each change passes the row index and the
        // slider's value to parameterDidChange.
        slider->addAction([this, index, slider](Control*) { parameterDidChange(index, slider->value()); },
                          kControlEventValueChanged);
    }
    // Every panel's split-screen switch, where one exists, reports to splitScreenDidChange.
    for (const LMRef<SettingsPanel>& each : panels_) {
        Switch* split = each->splitScreen();
        if (split)
            split->addAction([this, split](Control*) { splitScreenDidChange(*split); }, kControlEventValueChanged);
    }
}

// Rounded uses lround: 12.5 gives 13 and -2.5 gives -3; RoundedFloat gives 3.6 as 4.0; AsRead
// keeps 0.37 as is. The parameter is written before the paint check, so declining the warning
// leaves the new value stored.
void HelloWorld::parameterDidChange(size_t bindingIndex, float value)
{
    const SliderBinding& binding = kSliderBindings[bindingIndex];
    switch (binding.stored) {
    case Stored::Rounded: parameters_.*binding.intField = static_cast<int>(std::lround(value)); break;
    case Stored::RoundedFloat: parameters_.*binding.floatField = std::roundf(value); break;
    case Stored::AsRead: parameters_.*binding.floatField = value; break;
    }
    if (paintPresent_) {
        // The value stays; it is sketched once the warning is accepted.
        showPaintAlert();
        return;
    }
    newBaseSprite();
    resumeDirectorIfPaused();
}

void HelloWorld::splitScreenDidChange(Switch& split)
{
    // drawHalfNormal_ is left alone here: a "No" puts the switch back to it, a "Yes" reads the
    // switch into it.
    if (paintPresent_) {
        showSplitPaintAlert();
        return;
    }
    drawHalfNormal_ = split.isOn();
    newBaseSprite();
    resumeDirectorIfPaused();
}

// Starts animation and resumes only when the director is paused, so calling it while running costs
// nothing.
void HelloWorld::resumeDirectorIfPaused()
{
    LMDirector* director = LMDirector::sharedDirector();
    if (!director->isPaused())
        return;
    director->startAnimation();
    director->resume();
}

// --- The cog and the panel's slide ---------------------------------------------------------------

void HelloWorld::cogButton()
{
    // Ignored while the switch lock from switchEffectBy holds; cogCount_ counts only presses that
    // pass this check.
    if (!swipeReleased_)
        return;
    ++cogCount_;
    if (!cogPressedOnce_) {
        // First-use pulse: the first press pulses the cog, the second moves the pulse to the dots.
        cogItem_->stopAllActions();
        // Pulses 1 to 1.25 to 1 over one second, repeated; the one action object moves from the
        // cog to the dots on the second press.
        LMRef<LMScaleBy> grow = LMScaleBy::actionWithDuration(0.5f, 1.25f);
        cogAction_ = LMRepeatForever::actionWithAction(LMSequence::actionOne(grow.get(), grow->reverse().get()).get());
        // First press: pulse the cog and hide the adjust card. Second: reset the cog, pulse the
        // dots, show the effect card and end the hint.
        if (cogCount_ > 1) {
            cogItem_->setScale(1.0f);
            swipeItem_->runAction(cogAction_.get());
            cogPressedOnce_ = true;
            showHelpEffect();
        } else {
            hideHelpAdjust();
            cogItem_->runAction(cogAction_.get());
        }
    }
    playSelectSound();
    if (settingsViewHidden_)
        showSettingsView();
    else
        hideSettingsView();
}

// The flag makes show and hide idempotent; the view gets an absolute translation, +300 shown and
// -300 hidden, on the current effect's panel only.
void HelloWorld::showSettingsView()
{
    if (!settingsViewHidden_)
        return;
    settingsViewHidden_ = false;
    slideSettingsView(300);
    if (Slider* blur = firstPanelBlurSlider())
        blur->becomeFirstResponder();
}

void HelloWorld::hideSettingsView()
{
    if (settingsViewHidden_)
        return;
    settingsViewHidden_ = true;
    slideSettingsView(-300);
    if (Slider* blur = firstPanelBlurSlider())
        blur->resignFirstResponder();
}

// Always returns false after hiding the settings.
bool HelloWorld::settingsViewShouldReturn()
{
    if (Slider* blur = firstPanelBlurSlider())
        blur->resignFirstResponder();
    hideSettingsView();
    return false;
}

Slider* HelloWorld::firstPanelBlurSlider() const
{
    return panels_.empty() ? nullptr : panels_.front()->slider("blurRadius");
}

void HelloWorld::slideSettingsView(double translation)
{
    SettingsPanel* current = panelForEffect(currentSketchEffect_);
    if (!current)
        return;
    View* view = current->view();
    View::animateWithDuration(kSettingsSlideDuration,
                              [view, translation] { view->setTransform(AffineTransformMakeTranslation(translation, 0)); });
}

// --- Switching -------------------------------------------------------------------------------------

void HelloWorld::swipeButton()
{
    mHelperSpriteArrow_->setVisible(false);
    switchEffectBy(1);
}

void HelloWorld::swipeBackButton()
{
    switchEffectBy(-1);
}

// The hint step runs before the lock check, so a locked press can still end the dots' pulse.
void HelloWorld::switchEffectBy(int step)
{
    if (cogPressedOnce_ && !swipePressedOnce_) {
        // First-use hint: the first switch after the cog's pulse stops the dots' pulse.
        swipePressedOnce_ = true;
        swipeItem_->stopAllActions();
        swipeItem_->setScale(1.0f);
        hideHelpEffect();
    }
    // Presses are locked out until the kSwipeLock timer clears swipeReleased_; the old timer is
    // invalidated so only the newest releases it.
    if (!swipeReleased_)
        return;
    swipeReleased_ = false;
    invalidate(swipeLockTimer_);
    swipeLockTimer_ = RunLoop::main()->scheduleTimer(kSwipeLock, false, [this](Timer&) { swipeReleased_ = true; });
    playSelectSound();
    // With paint present the step is kept in swipeAlert_ and the effect stays; a "Yes" replays the
    // switch later.
    if (paintPresent_) {
        swipeAlert_ = step;
        showChangeEffectPaintAlert();
        return;
    }
    needToShowSettings_ = false;
    if (!settingsViewHidden_) {
        hideSettingsView();
        needToShowSettings_ = true;
    }
    // Wraps both ways: with 7 effects, 0 and -1 give 6, and 6 and +1 give 0. Dots are numbered
    // effect + 1, so 1..7.
    currentSketchEffect_ = (currentSketchEffect_ + step + kSketchEffectCount) % kSketchEffectCount;
    const int dot = currentSketchEffect_ + 1;
    setDot(dot);
    swipeItem_->setNormalImage(dotsSprite(dot));
    swipeItem_->setSelectedImage(dotsSpriteSelected(dot));
    // While a sketch is being made (or the last slide still runs) there is nothing to slide away.
    if (!finalSprite3_ || finalSprite3_->parent() || slidingPhoto_) {
        finishEffectSwitch();
        return;
    }
    slideSketchAway(step);
}

void HelloWorld::slideSketchAway(int step)
{
    // The sketch leaves on the side the step points away from; the photo comes in from the other.
    const double width = size_.width * (step > 0 ? 1 : -1);
    const Point photoAt = baby_->position();
    slidingPhoto_ = standInOf(*baby_);
    slidingPhoto_->setPosition({photoAt.x + width, photoAt.y});
    // Both join the scene at z 700 so they draw during the slide; the sketch is removed as its
    // move ends.
    addChild(slidingPhoto_.get(), 700);
    addChild(finalSprite3_.get(), 700);
    const Point sketchAt = finalSprite3_->position();
    finalSprite3_->runAction(
        LMSequence::actionOne(LMMoveTo::actionWithDuration(kSlideDuration, {sketchAt.x - width, sketchAt.y}).get(),
                              LMCallFuncN::actionWithTarget(this, LM_SELECTOR(HelloWorld, finalSpriteMovementComplete))
                                  .get())
            .get());
    slidingPhoto_->runAction(
        LMSequence::actionOne(LMMoveTo::actionWithDuration(kSlideDuration, photoAt).get(),
                              LMCallFuncN::actionWithTarget(this, LM_SELECTOR(HelloWorld, babySpriteMovementComplete))
                                  .get())
            .get());
}

void HelloWorld::finalSpriteMovementComplete(LMNode* sketch)
{
    removeChild(sketch, false);
}

void HelloWorld::babySpriteMovementComplete(LMNode* photo)
{
    invalidate(slideEndTimer_);
    slideEndTimer_ = RunLoop::main()->scheduleTimer(
        kSlideExtraDelay, false, [this, slid = LMRef<LMNode>(photo)](Timer&) { babySpriteExtraDelay(slid.get()); });
}

void HelloWorld::babySpriteExtraDelay(LMNode* photo)
{
    removeChild(photo, false);
    slidingPhoto_ = nullptr;
    finishEffectSwitch();
}

// Called directly or after a slide; re-sketches with the new effect first.
void HelloWorld::finishEffectSwitch()
{
    newBaseSprite();
    const bool inkOverPaper = currentSketchEffect_ == kEffectInkThreshold && !drawHalfNormal_;
    // Full paint opacity when the ink lies over the paint, matching drawPaintMode's order;
    // otherwise PAINT_OPACITY_.
    paintLayer_->sprite()->setOpacity(static_cast<GLubyte>(inkOverPaper ? 255 : PAINT_OPACITY_));
    // Settings hidden by the switch come back after kSettingsReturnDelay.
    if (needToShowSettings_) {
        invalidate(settingsReturnTimer_);
        settingsReturnTimer_ =
            RunLoop::main()->scheduleTimer(kSettingsReturnDelay, false, [this](Timer&) { showSettingsView(); });
    }
    SettingsPanel* current = panelForEffect(currentSketchEffect_);
    // The split state is read from the new effect's panel switch where it has one; the opacity
    // above used the earlier value.
    if (current && current->splitScreen())
        drawHalfNormal_ = current->splitScreen()->isOn();
}

// --- Paint warnings ----------------------------------------------------------------------------

void HelloWorld::showChangeEffectPaintAlert()
{
    // Tag 0 marks the effect-switch warning; the alert delegate sends tags 0, kPaintAlertTag and
    // kSplitPaintAlertTag here.
    showPaintWarning(0, kChangeEffectMessage);
}

void HelloWorld::showPaintAlert()
{
    showPaintWarning(kPaintAlertTag, kSettingsMessage);
}

void HelloWorld::showSplitPaintAlert()
{
    showPaintWarning(kSplitPaintAlertTag, kSettingsMessage);
}

void HelloWorld::showPaintWarning(int64_t tag, const char* message)
{
    // Only one warning shows at a time; "No" is index 0 and "Yes" index 1.
    if (paintWarning_ && paintWarning_->isVisible())
        return;  // a slider still dragged asks once, not once per step
    paintWarning_ = AlertView::alertView("Warning", message, this, "No", {"Yes"});
    paintWarning_->setTag(tag);
    paintWarning_->show();
}

void HelloWorld::paintWarningAnswered(int64_t tag, int64_t index)
{
    SettingsPanel* current = panelForEffect(currentSketchEffect_);
    Switch* split = current ? current->splitScreen() : nullptr;
    // Any index but 1 declines: a pending paper change and switch are dropped and a split switch
    // returns to the state still drawn.
    if (index != 1) {
        finishPaper_ = false;
        swipeAlert_ = 0;
        if (tag == kSplitPaintAlertTag && split)
            split->setOn(drawHalfNormal_, true);
        return;
    }
    if (tag == kSplitPaintAlertTag && split)
        drawHalfNormal_ = split->isOn();
    // On "Yes" the paint flag drops first, so the paper change, the re-sketch and any replayed
    // switch all run as if unpainted.
    paintPresent_ = false;
    if (finishPaper_)
        (void)changePaper(paperType_);
    newBaseSprite();
    // This re-sketch is the paper's too: a later close of the chooser must not drop new paint.
    needsRefresh_ = false;
    // Only a declined-then-pending effect switch goes on; settings and split warnings end here.
    if (swipeAlert_ == 0)
        return;
    resumeDirectorIfPaused();
    const int step = swipeAlert_;
    swipeAlert_ = 0;
    invalidate(deferredSwipeTimer_);
    // The switch replays after kDeferredSwipeDelay through swipeButton or swipeBackButton, so
    // forward also hides the helper arrow.
    deferredSwipeTimer_ = RunLoop::main()->scheduleTimer(kDeferredSwipeDelay, false, [this, step](Timer&) {
        if (step > 0)
            swipeButton();
        else
            swipeBackButton();
    });
}
