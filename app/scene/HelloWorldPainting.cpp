// HelloWorld's touches and painting: the pan and pinch of sketch mode, brush strokes and the
// eraser in paint mode, the three-level undo ring, clearing, and the paint panels' setters.

#include "scene/HelloWorld.h"

#include "paint/ColorHSB.h"

#include "director/LMDirector.h"
#include "support/lmBlend.h"
#include "support/lmPointMath.h"

#include "gl/GLES.h"

#include <algorithm>
#include <cmath>

namespace {

// Premultiplied-alpha blending: the source is added as it is and the destination is scaled by one
// minus the source alpha. In this file it is set only while the paint layer is copied into an undo
// texture.
constexpr lmBlendFunc kPremultipliedAlpha{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr lmColor3B kWhite{255, 255, 255};

// Counts the event's allTouches when an event is given, and the passed set otherwise. The move
// handler uses this count to choose between stroke, zoom, pinch and pan.
uint64_t touchCount(const TouchSet& touches, const TouchEvent* event)
{
    return event ? event->allTouches.count() : touches.count();
}

// Truncates instead of rounding, so 0.5 gives 127 (0.5 × 255 = 127.5). paintColor clamps the
// colour before calling this.
GLubyte colourByte(double component)
{
    return static_cast<GLubyte>(component * 255);
}

// Turns writing back on for all four channels after the alpha-only passes of the eraser and
// clearAlpha.
void colorMaskAll()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Whether any pixel of the layer carries paint: cleared layers are transparent everywhere.
bool holdsPaint(LMRenderTexture& layer)
{
    // Reads the layer back as an image. The bytes are treated as four per pixel with alpha fourth,
    // so the scan starts at index 3 and steps by 4.
    LMRef<Image> pixels = layer.getUIImageFromBuffer();
    if (!pixels)
        return true;  // unknown: asking before a change beats losing paint without asking
    const uint8_t* bytes = pixels->bytes();
    for (size_t alpha = 3; alpha < pixels->byteCount(); alpha += 4) {
        if (bytes[alpha] != 0)
            return true;
    }
    return false;
}

} // namespace

// --- Touches -------------------------------------------------------------------------------------

void HelloWorld::lmTouchesBegan(const TouchSet& touches, TouchEvent*)
{
    // Mode 1 is the painting mode. A new touch only sets notCaptured_, so the stroke's first move
    // takes the undo snapshot before anything is drawn.
    if (currentMode_ == 1) {
        notCaptured_ = true;
        return;
    }
    Touch* touch = touches.anyObject();
    // While settings are open, a touch at a view y of at least kSettingsTouchLimit closes them.
    // Other touches do nothing here.
    if (!settingsViewHidden_ && touch && touch->locationInView().y >= kSettingsTouchLimit)
        hideSettingsView();
}

void HelloWorld::lmTouchesMoved(const TouchSet& touches, TouchEvent* event)
{
    const uint64_t count = touchCount(touches, event);
    // The order of the tests matters. In mode 1, one finger paints and two fingers are left to the
    // scroll view. Everything else goes to sketch-mode pan and pinch, including three fingers in
    // mode 1.
    if (currentMode_ == 1 && count == 1) {
        if (Touch* touch = touches.anyObject())
            paintStroke(*touch);
        return;
    }
    if (currentMode_ == 1 && count == 2)
        return;  // the scroll view zooms
    sketchModeMove(touches, event, count);
}

void HelloWorld::lmTouchesEnded(const TouchSet&, TouchEvent*)
{
    // The base sprite is rebuilt only when all of these hold: a sketch-mode move happened since
    // the last lift, settings are closed, the mode is 0, and no paint lies over the photo.
    if (settingsViewHidden_ && touchInProgress_ && currentMode_ == 0 && !paintPresent_)
        newBaseSprite();  // sketch the photo where the finger left it
    touchInProgress_ = false;
}

void HelloWorld::sketchModeMove(const TouchSet& touches, TouchEvent* event, uint64_t count)
{
    // With settings open, moves never pan or pinch; they can only close the panel.
    if (!settingsViewHidden_) {
        Touch* touch = touches.anyObject();
        if (touch && touch->locationInView().y >= kSettingsTouchLimit)
            hideSettingsView();
        return;
    }
    touchInProgress_ = true;
    resumeDirectorIfPaused();
    // The two-finger pinch returns before oldcount_ is written, so oldcount_ keeps the count of
    // the last move that was not a pinch.
    if (count == 2) {
        pinch(event ? event->allTouches : touches);
        return;
    }
    // The photo pans only when this move and the last recorded move both had one finger. For
    // example, the first one-finger move after a three-finger move only records the count.
    if (count == 1 && oldcount_ == 1) {
        for (const LMRef<Touch>& touch : touches) {
            const Point now = touch->locationInView();
            const Point before = touch->previousLocationInView();
            const double dx = now.x - before.x;
            // dy is before minus now. A finger going from view y 100 to 90 gives dy = +10, so the
            // node's y grows by 10.
            const double dy = before.y - now.y;
            baby_->setPosition({baby_->position().x + dx, baby_->position().y + dy});
            // Paint over the photo is moved by the same amount, so strokes stay over the same part
            // of the picture.
            if (paintPresent_ && finalSprite3_)
                finalSprite3_->setPosition({finalSprite3_->position().x + dx, finalSprite3_->position().y + dy});
        }
    }
    oldcount_ = static_cast<int>(count);
}

void HelloWorld::pinch(const TouchSet& touches)
{
    // The set holds exactly two touches here, because the caller checked that the count is 2 and
    // passes the same set that was counted.
    auto touch = touches.begin();
    const Point first = (*touch)->locationInView();
    const Point second = (*++touch)->locationInView();
    // The last distance becomes the reference, so each move is compared with the previous move,
    // not with the gesture's start. The first move of a new pinch is compared with the last
    // distance of the previous pinch.
    initialDistance_ = finalDistance_;
    finalDistance_ = static_cast<float>(lmPointDistance(first, second));
    // Each move scales by a fixed step, not by the ratio of the distances. Closing fingers give
    // kPinchIn. An equal or growing distance gives kPinchOut.
    const float factor = initialDistance_ > finalDistance_ ? kPinchIn : kPinchOut;
    baby_->setScaleX(baby_->scaleX() * factor);
    baby_->setScaleY(baby_->scaleY() * factor);
    if (paintPresent_ && finalSprite3_)
        finalSprite3_->setScale(finalSprite3_->scale() * factor);
}

// --- Strokes -------------------------------------------------------------------------------------

void HelloWorld::paintStroke(const Touch& touch)
{
    // The snapshot is taken once per stroke, before any stamp is drawn, so undo brings back the
    // layer as it was before the whole stroke.
    if (notCaptured_) {
        updatePrevBaseLayer();
        notCaptured_ = false;
    }
    LMDirector* director = LMDirector::sharedDirector();
    // Both ends are converted to GL coordinates so the stamps land where the render texture draws
    // them.
    const Point current = director->convertToGL(touch.locationInView());
    const Point previous = director->convertToGL(touch.previousLocationInView());
    const lmColor3B colour = paintColor();
    brushStroke_->setOpacity(255);
    brushStroke_->setColor(colour);
    for (const LMRef<LMSprite>& brush : brushStamps_)
        brush->setColor(colour);
    glDisable(GL_DITHER);
    const bool erasing = eraserModeEnabled_;
    if (erasing)
        eraserHasBeenUsed_ = true;
    // The points are laid out once, so the brush stamps and both rolling-pin passes cover the same
    // spots.
    layOutStamps(current, previous);
    // Between begin() and end(), every visit draws into paintLayer_ instead of the screen.
    paintLayer_->begin();
    stampBrush(erasing);
    glDisable(GL_ALPHA_TEST);
    if (erasing) {
        // Twice: each pass multiplies the alpha under the stamp by (1 - the pin's alpha).
        rollRollingPin();
        rollRollingPin();
    }
    colorMaskAll();
    paintLayer_->end();
    markCanvasChanged();
    // The eraser only takes paint away: a clean canvas stays clean.
    if (!erasing)
        paintPresent_ = true;
    // Straight-alpha blending is used to show the layer on screen. captureUndoLevel switches to
    // premultiplied blending only for its copy and then sets this back.
    paintLayer_->sprite()->setBlendFunc(kLMBlendFuncStraightAlpha);
}

void HelloWorld::layOutStamps(Point c, Point p)
{
    stamps_.clear();
    // There is one stamp per whole unit of distance, stepping from the current point toward the
    // previous one. Points 2.5 apart give t = 0, 0.4 and 0.8, so the previous point itself is not
    // stamped. A zero distance gives no stamps.
    const auto n = static_cast<float>(lmPointDistance(c, p));
    const auto dx = static_cast<float>(p.x - c.x);
    const auto dy = static_cast<float>(p.y - c.y);
    for (int k = 0; static_cast<float>(k) < n; ++k) {
        const float t = static_cast<float>(k) / n;
        stamps_.push_back({c.x + static_cast<double>(t * dx), c.y + static_cast<double>(t * dy)});
    }
}

void HelloWorld::stampBrush(bool erasing)
{
    // The stroke's colour and opacity were set for the whole event; the eraser stamps white.
    if (erasing) {
        brushStroke_->setOpacity(kEraserOpacity);
        brushStroke_->setColor(kWhite);
    }
    // The same sprite is moved to each point and visited once per point, so each stamp is drawn
    // into whatever target was begun.
    for (const Point& at : stamps_) {
        brushStroke_->setPosition(at);
        brushStroke_->visit();
    }
}

void HelloWorld::rollRollingPin()
{
    // The pin writes the paint's alpha only.
    rollingPin_->setScale(brushStroke_->scale() + 0.01f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // The pin is scaled 0.01 above the brush and visits the stamps' points, so it covers each
    // stamp.
    for (const Point& at : stamps_) {
        rollingPin_->setPosition(at);
        rollingPin_->visit();
    }
    colorMaskAll();
}

lmColor3B HelloWorld::paintColor() const
{
    // The picker can hand over a little more than 1.
    const Color colour = clampedColor(paintViewController_->getColor());
    return {colourByte(colour.red), colourByte(colour.green), colourByte(colour.blue)};
}

// --- Undo ----------------------------------------------------------------------------------------

LMRenderTexture* HelloWorld::undoLayer(int level) const
{
    // Level 1 is the newest snapshot and level 3 the oldest. Any other level gives null.
    switch (level) {
    case 1: return prevBaseLayer1_.get();
    case 2: return prevBaseLayer2_.get();
    case 3: return prevBaseLayer3_.get();
    default: return nullptr;
    }
}

void HelloWorld::updatePrevBaseLayer()
{
    capturePrevLayer();
    captureUndoLevel();
}

void HelloWorld::captureUndoLevel()
{
    // undoCount_ counts the saved levels and stops at 3. The first capture enables the undo
    // button. For example it goes 0→1 (button enabled), 1→2, 2→3, then stays at 3 while the oldest
    // snapshot keeps being overwritten.
    if (undoCount_ <= 2) {
        if (undoCount_ == 0)
            setUndoEnabled();
        ++undoCount_;
    }
    // The oldest copy is overwritten with the newest, so the ring keeps its four textures.
    LMRef<LMRenderTexture> copy = prevBaseLayer3_;
    prevBaseLayer3_ = prevBaseLayer2_;
    prevBaseLayer2_ = prevBaseLayer1_;
    LMSprite* paint = paintLayer_->sprite();
    // The layer is drawn at full opacity, centred and unscaled, so the copy holds its pixels as
    // they are. PAINT_OPACITY_, position and scale are restored once the copy is done.
    paint->setOpacity(255);
    const Point position = paintLayer_->position();
    const float scale = paintLayer_->scale();
    paintLayer_->setPosition({size_.width / 2, size_.height / 2});
    paintLayer_->setScale(1);
    copy->setPosition(paintLayer_->position());
    copy->setScale(1);
    copy->sprite()->setBlendFunc(kLMBlendFuncStraightAlpha);
    paint->setBlendFunc(kPremultipliedAlpha);
    // The reused texture still holds the oldest snapshot, so it is made transparent before the
    // layer is drawn into it.
    copy->clear(0, 0, 0, 0);
    copy->begin();
    paintLayer_->visit();
    copy->end();
    paint->setBlendFunc(kLMBlendFuncStraightAlpha);
    prevBaseLayer1_ = copy;
    paint->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
    paintLayer_->setPosition(position);
    paintLayer_->setScale(scale);
    // The copy takes the layer's pan and zoom, so it lines up if undo swaps it in.
    copy->setPosition(position);
    copy->setScale(scale);
}

void HelloWorld::undoAction()
{
    playSelectSound();
    // With no saved level, the click only plays the sound.
    if (undoCount_ == 0)
        return;
    clearAlpha(*paintLayer_);
    // The snapshot takes over the current layer's position and scale, so the picture doesn't jump
    // when the two are swapped.
    prevBaseLayer1_->setPosition(paintLayer_->position());
    prevBaseLayer1_->setScale(paintLayer_->scale());
    // The cleared layer becomes the spare at the ring's end.
    LMRef<LMRenderTexture> cleared = paintLayer_;
    paintLayer_ = prevBaseLayer1_;
    // Only levels 1 to undoCount_ hold snapshots. Example with count 3 and levels holding A, B and
    // C: A becomes paintLayer_, B and C move up to levels 1 and 2, the cleared layer becomes level
    // 3, and the count drops to 2.
    switch (undoCount_) {
    case 1:
        // The last saved level is used up, so the button is disabled as the count reaches 0.
        prevBaseLayer1_ = cleared;
        setUndoDisabled();
        break;
    case 2:
        prevBaseLayer1_ = prevBaseLayer2_;
        prevBaseLayer2_ = cleared;
        break;
    default:
        prevBaseLayer1_ = prevBaseLayer2_;
        prevBaseLayer2_ = prevBaseLayer3_;
        prevBaseLayer3_ = cleared;
        break;
    }
    --undoCount_;
    markCanvasChanged();
    // The snapshot's sprite never had its opacity set to the strength slider's value, so it is
    // applied now that it is the live layer.
    paintLayer_->sprite()->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
    // Paint brought back (after "Clear All", say) is paint the warnings and leaving paint mode
    // must keep; a layer undone back to empty holds nothing to lose.
    paintPresent_ = holdsPaint(*paintLayer_);
}

void HelloWorld::emptyUndoRing()
{
    // Only the count and the button are reset. The textures keep their contents until later
    // captures overwrite and clear them.
    undoCount_ = 0;
    setUndoDisabled();
}

void HelloWorld::testTimer()
{
    updatePrevBaseLayer();
    paintButton();
}

void HelloWorld::setUndoEnabled()
{
    // The undo command is the action sheet's first other button, found by its index each time.
    undoActionSheet_->setButtonEnabled(undoActionSheet_->firstOtherButtonIndex(), true);
}

void HelloWorld::setUndoDisabled()
{
    undoActionSheet_->setButtonEnabled(undoActionSheet_->firstOtherButtonIndex(), false);
}

bool HelloWorld::undoEnabled() const
{
    return undoActionSheet_->isButtonEnabled(static_cast<size_t>(undoActionSheet_->firstOtherButtonIndex()));
}

void HelloWorld::undoButton()
{
    // Settings close only when they are open. The three paint panels are hidden every time.
    if (!settingsViewHidden_)
        hideSettingsView();
    hideBrushSizeView();
    hideChooseColorView();
    hideColorPickerView();
    undoAction();
}

// --- Clearing ------------------------------------------------------------------------------------

void HelloWorld::clearAlpha(LMRenderTexture& layer)
{
    // The layer is cleared in two steps: first all channels to opaque white, then only alpha to 0.
    // Pixels end up transparent white instead of transparent black.
    layer.clear(1, 1, 1, 1);
    GLfloat clearColour[4] = {};
    // glClearColor is global GL state, so the current value is saved here and put back after
    // end().
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    layer.begin();
    glDisable(GL_DITHER);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    colorMaskAll();
    layer.end();
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void HelloWorld::clearPaintLayer()
{
    clearAlpha(*paintLayer_);
    markCanvasChanged();
}

void HelloWorld::clearAllButton()
{
    hideBrushSizeView();
    clearAllPaint();
}

void HelloWorld::clearAllPaint()
{
    // A clear is undone like a stroke; clearing nothing keeps the ring's older states.
    if (paintPresent_)
        captureUndoLevel();
    clearPaintLayer();
    // The flag is cleared even when nothing was painted. undoAction later works it out again from
    // the pixels.
    paintPresent_ = false;
}

// --- Panel setters -------------------------------------------------------------------------------

void HelloWorld::setPaintButtonColorWithR(float r, float g, float b)
{
    paintViewController_->setColorWithR(r, g, b);
    hideChooseColorView();
}

void HelloWorld::sizeSliderDidChange()
{
    const Slider* slider = brushSizeController_->sizeSlider();
    if (!slider)
        return;
    const auto value = static_cast<double>(slider->value());
    // The value is rounded and mapped to value / 100 + 0.01. For example 49.6 rounds to 50 and
    // gives 0.51, and 0 gives 0.01, so the scale never reaches zero. It is also stored in
    // brushStrokeScale_ before updateBrushScale runs.
    const auto scale = static_cast<float>(std::round(value) / 100 + 0.01);
    brush_->setScale(scale);
    brushStrokeScale_ = scale;
    updateBrushScale();
}

void HelloWorld::sizeSliderFinished()
{
    // The flag blocks repeated finish events until the kSliderFinishedLock timer clears it, so
    // button4Pressed runs at most once per lock period.
    if (sliderFinishedPressed_)
        return;
    sliderFinishedPressed_ = true;
    paintViewController_->button4Pressed();
    sliderFinishedTimer_ = RunLoop::main()->scheduleTimer(kSliderFinishedLock, false,
                                                          [this](Timer&) { sliderFinishedPressed_ = false; });
}

void HelloWorld::paintStrengthDidChange()
{
    const Slider* slider = brushSizeController_->paintStrengthSlider();
    if (!slider)
        return;
    // The value is truncated to an int and kept in PAINT_OPACITY_. Undo and capture apply it to
    // the layer again after their own opacity changes.
    PAINT_OPACITY_ = static_cast<int>(slider->value());
    paintLayer_->sprite()->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
}
