// Effect switches (lock, slide, dots, panels), the parameter handlers and the paint warnings.

#include "SceneControlsFixture.h"

#include "photo/qvImagePickerHelper.h"

#include "director/LMDirector.h"
#include "services/ImagePickerController.h"
#include "ui/LayoutClassRegistry.h"

#include <functional>

namespace {

class HelloWorldEffectSwitchTest : public SceneControlsFixture {
protected:
    // Each test starts from a running scene with a fresh two-tone base image.
    void SetUp() override
    {
        start();
        ASSERT_TRUE(layer_->newBaseImage(*twoToneImage(layer_->size(), 160)));
    }

    // Asserts that the top question is the paint warning: title "Warning", the given message, "No"
    // at index 0 and "Yes" at index 1. Tests answer these buttons by those indexes.
    void expectWarning(const char* message)
    {
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->presentationTitle(), "Warning");
        EXPECT_EQ(question()->presentationMessage(), message);
        EXPECT_EQ(question()->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    }

    static constexpr const char* kEffectMessage =
        "The effect type cannot be changed while the image is painted. Do you want to erase the paint and "
        "continue to apply the new effect?";
    static constexpr const char* kSettingsMessage =
        "Sketch settings cannot be modified while the image is painted. Do you want to erase the paint and "
        "continue to apply the setting?";
};

TEST_F(HelloWorldEffectSwitchTest, ArrowsWrapAroundAndEachEffectHasItsDotImagesAndPanel)
{
    // Effect index -> panel number, as the effects' table pairs them.
    const int panelOf[7] = {7, 1, 3, 6, 2, 5, 4};
    // Seven presses from effect 0. step % 7 gives effects 1 to 6, then 0, so the seventh press
    // wraps around.
    for (int step = 1; step <= 7; ++step) {
        press("next");
        const int effect = step % 7;
        SCOPED_TRACE(effect);
        EXPECT_EQ(layer_->currentSketchEffect(), effect);
        EXPECT_EQ(layer_->selectedDot()->position(), layer_->dots()[static_cast<size_t>(effect)]->position());
        // The dot images are numbered from 1, so effect 0 uses image 1 and effect 6 uses image 7.
        EXPECT_EQ(layer_->swipeItem()->normalImage(), layer_->dotsSprite(effect + 1));
        EXPECT_EQ(layer_->swipeItem()->selectedImage(), layer_->dotsSpriteSelected(effect + 1));
        EXPECT_EQ(layer_->panelForEffect(effect), layer_->panel(panelOf[effect]));
        // The lock must run out before the next arrow press, or that press would be ignored.
        waitOutSwitchLock();
        // Once the slide has ended: the threshold's ink lies over the paint, shown fully under it.
        EXPECT_EQ(layer_->paintLayer()->sprite()->opacity(), effect == 2 ? 255 : 150);
    }
    // From effect 0, the previous arrow wraps to effect 6.
    press("previous");
    EXPECT_EQ(layer_->currentSketchEffect(), 6);
    EXPECT_EQ(layer_->selectedDot()->position(), layer_->dots()[6]->position());
}

TEST_F(HelloWorldEffectSwitchTest, PaintUndoneToACleanLayerLeavesNothingToWarnAbout)
{
    ASSERT_TRUE(waitForSketch());
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    layer_->paintButton();
    ASSERT_EQ(layer_->currentMode(), 1);
    frame();
    // Two strokes, then two undos, so paint goes away only after the second undo.
    stroke({40, 100}, {{200, 100}});
    stroke({40, 200}, {{200, 200}});
    layer_->undoAction();
    EXPECT_TRUE(layer_->paintPresent()) << "the first stroke is still there";
    layer_->undoAction();
    EXPECT_FALSE(layer_->paintPresent());
    // The paint button ignores presses within its lock, so the lock plus one frame is waited out
    // before leaving paint mode.
    runFor(HelloWorld::kPaintButtonLock + kFrame);
    layer_->paintButton();
    ASSERT_EQ(layer_->currentMode(), 0);
    EXPECT_FALSE(layer_->capturePaint());
    // With a clean canvas the arrow switches straight away, with no warning.
    press("next");
    EXPECT_EQ(questionCount(), 0u);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
}

TEST_F(HelloWorldEffectSwitchTest, TheWarningFollowsWhatTheCanvasHoldsAfterErasingAndUndoingAClear)
{
    ASSERT_TRUE(waitForSketch());
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    // Waits out the paint button's lock, toggles the mode and checks it, then lets a frame run, so
    // strokes land in the new mode.
    const auto togglePaintMode = [&](int mode) {
        runFor(HelloWorld::kPaintButtonLock + kFrame);
        layer_->paintButton();
        ASSERT_EQ(layer_->currentMode(), mode);
        frame();
    };
    // The eraser on a clean canvas: nothing to warn about.
    togglePaintMode(1);
    // Erasing a clean canvas must not count as paint.
    layer_->setEraserEnabled();
    stroke({40, 100}, {{200, 100}});
    togglePaintMode(0);
    press("next");
    EXPECT_EQ(questionCount(), 0u);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    waitOutSwitchLock();
    ASSERT_TRUE(waitForSketch());

    // Paint cleared and brought back by undo is warned about again.
    togglePaintMode(1);
    layer_->setEraserDisabled();
    for (double y : {100.0, 200.0, 300.0})
        stroke({40, y}, {{200, y}});
    // Clear All followed by undo brings the three strokes back, and the warning returns with them.
    layer_->clearAllButton();
    layer_->undoAction();
    togglePaintMode(0);
    press("next");
    expectWarning(kEffectMessage);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
}

TEST_F(HelloWorldEffectSwitchTest, APressWithinTheLockDoesNothingNotEvenTheWarning)
{
    press("next");
    // Paint is set only after the first press, so that switch goes ahead unwarned and starts the
    // lock.
    layer_->setPaintPresent(true);
    // 0.05 s before the lock ends the press is ignored outright. 0.1 s later, 0.05 s past the
    // lock, the same press raises the warning.
    runFor(HelloWorld::kSwipeLock - 0.05);
    press("previous");
    EXPECT_EQ(questionCount(), 0u);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    runFor(0.1);
    press("previous");
    EXPECT_EQ(questionCount(), 1u);
}

TEST_F(HelloWorldEffectSwitchTest, TheSketchSlidesOutThePhotoInAndThenTheNewEffectIsSketched)
{
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    LMSprite* photo = layer_->baby();
    const Point photoAt = photo->position();
    const double width = layer_->size().width;
    const int runs = layer_->sketchRunsStarted();
    // A turned and pinched photo comes in as it is shown.
    photo->setRotation(90);
    photo->setScaleX(0.5f);
    photo->setScaleY(0.75f);
    press("previous");
    EXPECT_EQ(sketch->parent(), layer_);
    // What slides in is a copy of the photo on the photo's texture; the photo stays in its place.
    const LMRef<LMSprite> standIn(layer_->slidingPhoto());
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->texture(), photo->texture());
    EXPECT_EQ(standIn->textureRect(), photo->textureRect());
    EXPECT_EQ(standIn->rotation(), 90);
    EXPECT_EQ(standIn->scaleX(), 0.5f);
    EXPECT_EQ(standIn->scaleY(), 0.75f);
    EXPECT_EQ(standIn->parent(), layer_);
    EXPECT_EQ(standIn->zOrder(), 700);
    EXPECT_EQ(standIn->position().x, photoAt.x - width) << "the previous arrow brings the photo in from the left";
    EXPECT_EQ(photo->position(), photoAt);
    runFor(HelloWorld::kSlideDuration + 0.05);
    EXPECT_EQ(sketch->parent(), nullptr);
    EXPECT_EQ(sketch->position().x, photoAt.x + width);
    EXPECT_EQ(standIn->position(), photoAt);
    EXPECT_EQ(layer_->finalSprite3(), sketch) << "kept until the photo's extra pause";
    runFor(HelloWorld::kSlideExtraDelay);
    EXPECT_EQ(standIn->parent(), nullptr);
    EXPECT_EQ(layer_->slidingPhoto(), nullptr);
    EXPECT_EQ(photo->parent(), nullptr);
    EXPECT_EQ(photo->position(), photoAt);
    EXPECT_EQ(layer_->finalSprite3(), nullptr);
    ASSERT_TRUE(waitForSketch());
    EXPECT_EQ(layer_->sketchRunsStarted(), runs + 1);
}

TEST_F(HelloWorldEffectSwitchTest, ASwitchIsAtWorkUntilItsLockIsReleasedAndItsSlideHasEnded)
{
    ASSERT_TRUE(waitForSketch());
    EXPECT_FALSE(layer_->effectSwitchInProgress());
    press("next");
    EXPECT_TRUE(layer_->effectSwitchInProgress());
    // Without frames the lock runs out while the sketch has not moved yet.
    LMDirector::sharedDirector()->stopAnimation();
    waitOutSwitchLock();
    EXPECT_TRUE(layer_->effectSwitchInProgress()) << "the old sketch still has to slide away";
    LMDirector::sharedDirector()->startAnimation();
    // The slide and the extra pause together, plus a margin, end the switch.
    runFor(HelloWorld::kSlideDuration + HelloWorld::kSlideExtraDelay + 0.05);
    EXPECT_FALSE(layer_->effectSwitchInProgress());
}

// The photo-source sheet stops the engine mid-slide while the switch's lock runs out; "Cancel"
// lets the slide finish. An arrow pressed in the photo's pause after the slide, with the old
// sketch gone from the scene but not yet dropped, switches without a second slide.
TEST_F(HelloWorldEffectSwitchTest, AnArrowPressedAsTheSlideEndsStartsNoSecondSlide)
{
    ASSERT_TRUE(waitForSketch());
    const Point photoAt = layer_->baby()->position();
    press("next");
    // Half the slide has run. The camera press then opens the photo-source sheet, which stops the
    // engine.
    runFor(HelloWorld::kSlideDuration / 2);
    press("camera");
    waitOutSwitchLock();
    ASSERT_TRUE(answer(3));  // "Cancel"
    // The rest of the slide runs, plus a margin, which lands inside the photo's extra pause.
    runFor(HelloWorld::kSlideDuration / 2 + 0.05);
    const LMRef<LMSprite> standIn(layer_->slidingPhoto());
    ASSERT_TRUE(standIn);
    ASSERT_EQ(layer_->finalSprite3()->parent(), nullptr) << "the old sketch has slid away";
    press("previous");
    EXPECT_EQ(layer_->currentSketchEffect(), 0);
    EXPECT_EQ(layer_->slidingPhoto(), standIn.get()) << "no second stand-in";
    waitOutSwitchLock();
    EXPECT_EQ(standIn->parent(), nullptr);
    EXPECT_FALSE(layer_->effectSwitchInProgress());
    ASSERT_TRUE(waitForSketch());
    EXPECT_EQ(layer_->finalSprite3()->position(), photoAt);
}

TEST_F(HelloWorldEffectSwitchTest, SwitchingWhileASketchIsMadeSkipsTheSlideAndSketchesTheNewEffect)
{
    frame();
    // One frame in, a sketch is still being made. The arrow press comes during that run.
    ASSERT_TRUE(layer_->sketching());
    press("next");
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    EXPECT_EQ(layer_->slidingPhoto(), nullptr);
    ASSERT_TRUE(waitForSketch());
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
}

// Each control pressed while the sketch slides away, and what it opened answered: the press
// finds the photo in its place, and once the switch is over the new effect's sketch shows with
// the photo where it was. Paint mode never opens over a sketch on its way out.
TEST_F(HelloWorldEffectSwitchTest, AControlPressedDuringTheSlideActsOnThePhotoInItsPlace)
{
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(qvImagePickerHelper::kPhotoPromptKey, PropertyValue(std::string("Yes")));
    // A real image file is written so the camera case has something to pick.
    const std::string picked = data_.path() + "/picked.png";
    ASSERT_TRUE(twoToneImage(layer_->size(), 300)->writePNGToFile(picked));
    // The picker is presented only once permission arrives from another thread, so this returns
    // null until then.
    const auto picker = [this] {
        return dynamic_cast<ImagePickerController*>(host_->rootViewController()->presentedViewController());
    };
    const struct {
        const char* control;
        // What the user does with what the press opened.
        std::function<void()> answerIt;
    } presses[] = {
        {"paint", {}},
        {"next", {}},
        {"previous", {}},
        {"cog", {}},
        {"rotate", {}},
        {"share", [&] { answer(5); }},  // "Cancel"
        {"paper",
         [&] {
             runFor(HelloWorld::kPaperOpenDuration + 0.05);
             layer_->paperViewController()->thumbnail(5)->sendActionsForControlEvents(kControlEventTouchUpInside);
             runFor(HelloWorld::kPaperCloseDuration + 0.05);
         }},
        {"camera",
         [&] {
             answer(0);  // "Use Photo from Library"; the permission comes from another thread
             // The loop is bounded by kHangLimit, so a picker that never appears fails the assert
             // instead of hanging.
             const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
             while (!picker() && std::chrono::steady_clock::now() < deadline)
                 runFor(0.05);
             ASSERT_TRUE(picker());
             picker()->pickImageAtPath(picked);
         }},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.control);
        ASSERT_TRUE(waitForSketch());
        waitOutSwitchLock();
        const Point photoAt = layer_->baby()->position();
        // The expected effect after one next press. With 7 effects, effect 6 goes to 0.
        const int effect = (layer_->currentSketchEffect() + 1) % kSketchEffectCount;
        press("next");
        runFor(HelloWorld::kSlideDuration / 2);
        ASSERT_TRUE(layer_->slidingPhoto());
        press(p.control);
        EXPECT_EQ(layer_->baby()->position(), photoAt) << "the photo where the press found it";
        if (p.answerIt)
            p.answerIt();
        waitOutSwitchLock();
        // A paint press during the slide must not leave the scene in paint mode.
        ASSERT_EQ(layer_->currentMode(), 0) << "paint mode over a sketch that went";
        ASSERT_TRUE(waitForSketch());
        EXPECT_EQ(layer_->currentSketchEffect(), effect);
        EXPECT_EQ(layer_->baby()->position(), photoAt);
        EXPECT_TRUE(layer_->settingsViewHidden());
        EXPECT_EQ(questionCount(), 0u);
    }
}

TEST_F(HelloWorldEffectSwitchTest, TheCogSlidesThePanelAndASwitchBringsTheNewEffectsPanelBack)
{
    ASSERT_TRUE(waitForSketch());
    // Effect 0 uses panel 7.
    View* panel7 = layer_->panelForEffect(0)->view();
    press("cog");
    EXPECT_FALSE(layer_->settingsViewHidden());
    runFor(HelloWorld::kSettingsSlideDuration);
    // After the slide-in the panel has moved 300 to the right, from a frame origin x of 30.
    EXPECT_EQ(panel7->transform().tx, 300);
    EXPECT_EQ(panel7->frame().origin.x, 30);

    press("next");  // effect 1, panel 1
    EXPECT_TRUE(layer_->settingsViewHidden());
    // An effect switch sends the open panel out to -300 and hides settings.
    EXPECT_EQ(panel7->transform().tx, -300);
    View* panel1 = layer_->panelForEffect(1)->view();
    // The new effect's panel returns only after the slide, the extra pause and the return delay.
    // This checks 0.05 s before that point and 0.05 s after it.
    runFor(HelloWorld::kSlideDuration + HelloWorld::kSlideExtraDelay + HelloWorld::kSettingsReturnDelay - 0.05);
    EXPECT_TRUE(layer_->settingsViewHidden()) << "not before 0.6 s after the slide";
    runFor(0.1);
    EXPECT_FALSE(layer_->settingsViewHidden());
    EXPECT_EQ(panel1->transform().tx, 300);

    press("cog");
    EXPECT_TRUE(layer_->settingsViewHidden());
    EXPECT_EQ(panel1->transform().tx, -300);
}

// The panels' sliders as sliders that take the keyboard focus, to show who is asked to hold it.
class SettingsFocusTest : public HelloWorldEffectSwitchTest {
protected:
    // A slider that accepts first-responder status, so the test can see which panel control is
    // asked to take focus.
    class FocusSlider : public Slider {
    public:
        static LMRef<View> make()
        {
            return LMRef<View>(lmInit(new FocusSlider, [](FocusSlider& s) { return s.initWithFrame(RectZero); }));
        }
        bool canBecomeFirstResponder() const override { return true; }
    };

    void SetUp() override
    {
        LayoutClassRegistry& registry = LayoutClassRegistry::shared();
        // The platform factory is saved before it is replaced, so TearDown can restore it. The
        // replacement comes before the base SetUp because start() builds the panels from this
        // registry.
        platformSlider_ = *registry.viewFactory("Slider");
        registry.registerViewClass("Slider", &FocusSlider::make);
        HelloWorldEffectSwitchTest::SetUp();
    }
    void TearDown() override
    {
        HelloWorldEffectSwitchTest::TearDown();
        // Restored after the base teardown, so later tests get the platform slider again.
        LayoutClassRegistry::shared().registerViewClass("Slider", platformSlider_);
    }

    LayoutClassRegistry::ViewFactory platformSlider_;
};

TEST_F(SettingsFocusTest, TheFirstPanelsBlurSliderHoldsTheFocusWhileAPanelShowsAndReturnHidesIt)
{
    Slider* blur = layer_->panel(1)->slider("blurRadius");
    ASSERT_NE(blur, nullptr);
    press("cog");  // effect 0's panel, yet the first panel's slider takes the focus
    EXPECT_TRUE(blur->isFirstResponder());
    press("cog");
    EXPECT_TRUE(layer_->settingsViewHidden());
    EXPECT_FALSE(blur->isFirstResponder());

    press("cog");
    // Returning from settings reports false, hides the settings and slides effect 0's panel out to
    // -300.
    EXPECT_FALSE(layer_->settingsViewShouldReturn());
    EXPECT_TRUE(layer_->settingsViewHidden());
    EXPECT_EQ(layer_->panelForEffect(0)->view()->transform().tx, -300);
    EXPECT_FALSE(blur->isFirstResponder());
}

TEST_F(HelloWorldEffectSwitchTest, TheEngineMenusItemsCarryTheButtonsActions)
{
    // The main menu's items in their order: arrows, cog, camera, rotate, save (the sharing tests
    // press it), paper, the social item (no action) and the dots.
    LMArray* items = layer_->starMenu()->children();
    // Items by index: 0 and 1 arrows, 2 cog, 3 camera, 4 rotate, 5 save, 6 paper, 7 social, 8
    // dots.
    ASSERT_EQ(items->count(), 9u);
    const auto activate = [&](uint64_t index) { static_cast<LMMenuItem*>(items->objectAtIndex(index))->activate(); };
    ASSERT_TRUE(waitForSketch());
    activate(4);
    EXPECT_EQ(layer_->finalSprite3(), nullptr) << "rotating asks for a new sketch";
    ASSERT_TRUE(waitForSketch());
    activate(1);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    // Each switch starts the lock, which is waited out so the next switch item is not ignored.
    waitOutSwitchLock();
    activate(0);
    EXPECT_EQ(layer_->currentSketchEffect(), 0);
    waitOutSwitchLock();
    // The dots item moves forward one effect, from 0 to 1.
    activate(8);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    waitOutSwitchLock();
    activate(2);
    EXPECT_FALSE(layer_->settingsViewHidden());
    activate(2);
    EXPECT_TRUE(layer_->settingsViewHidden());
    activate(7);
    // The social item does nothing, so no question appears.
    EXPECT_EQ(questionCount(), 0u);
    activate(6);
    EXPECT_EQ(layer_->paperChooserState(), HelloWorld::PaperChooserState::Opening);
    activate(3);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->buttonTitles().front(), "Use Photo from Library");
}

TEST_F(HelloWorldEffectSwitchTest, ThePaintMenusItemIsThePaintButton)
{
    ASSERT_TRUE(waitForSketch());
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    LMArray* items = layer_->menuAlt()->children();
    ASSERT_EQ(items->count(), 1u);
    // The paint menu holds just this one item, and activating it enters paint mode.
    static_cast<LMMenuItem*>(items->objectAtIndex(0))->activate();
    EXPECT_EQ(layer_->currentMode(), 1);
}

TEST_F(HelloWorldEffectSwitchTest, TheCogWaitsForTheSwitchLock)
{
    press("next");
    // The cog is ignored while the switch lock runs, so settings stay hidden.
    press("cog");
    EXPECT_TRUE(layer_->settingsViewHidden());
    waitOutSwitchLock();
    press("cog");
    EXPECT_FALSE(layer_->settingsViewHidden());
}

TEST_F(HelloWorldEffectSwitchTest, EachHandlerStoresItsRoundedValueAndSketchesTheCurrentEffectAgain)
{
    // Halves go away from zero: 2.5 becomes 3 (not the even 2), 6.5 becomes 7.
    using Read = double (*)(const EffectParameters&);
    // Each case names a panel, a slider outlet, the value set, the value expected after rounding,
    // and a reader for the stored parameter. 10.49 rounds down to 10, and the opacity case expects
    // its value unrounded.
    const struct { int panel; const char* outlet; float value; double expected; Read stored; } cases[] = {
        {1, "strength", 2.5f, 3, [](const EffectParameters& p) -> double { return p.strengthVal; }},
        {1, "blurRadius", 6.5f, 7, [](const EffectParameters& p) -> double { return p.blurVal; }},
        {2, "blurStrength", 20.5f, 21, [](const EffectParameters& p) -> double { return p.otherSketchEffectBlurVal; }},
        {3, "threshVal", 99.4f, 99, [](const EffectParameters& p) -> double { return p.thresholdEffectVal; }},
        {4, "blurVal", 4.5f, 5, [](const EffectParameters& p) -> double { return p.colourPencilEffectBlurVal; }},
        {5, "strength", 4.5f, 5, [](const EffectParameters& p) -> double { return p.colourSketchStrengthVal; }},
        {5, "blurRadius", 10.49f, 10, [](const EffectParameters& p) -> double { return p.colourSketchBlurVal; }},
        {5, "opacityVal", 0.37f, 0.37f, [](const EffectParameters& p) -> double { return p.colourSketchOpacityVal; }},
        {6, "strength", 0.5f, 1, [](const EffectParameters& p) -> double { return p.edgeStrengthVal; }},
        {6, "outlineDarkness", 120.5f, 121, [](const EffectParameters& p) -> double { return p.edgeOutlineDarknessVal; }},
        {7, "strength", 2.5f, 3, [](const EffectParameters& p) -> double { return p.maxStrengthValue; }},
    };
    ASSERT_TRUE(waitForSketch());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << " " << c.outlet);
        const int runs = layer_->sketchRunsStarted();
        moveSlider(c.panel, c.outlet, c.value);
        EXPECT_EQ(c.stored(layer_->parameters()), c.expected);
        // Each handler drops the current sketch at once, and exactly one new run follows.
        EXPECT_EQ(layer_->finalSprite3(), nullptr);
        ASSERT_TRUE(waitForSketch());
        EXPECT_EQ(layer_->sketchRunsStarted(), runs + 1);
        // The effect stays 0 whichever panel's slider was moved.
        EXPECT_EQ(layer_->currentSketchEffect(), 0) << "a panel of another effect re-sketches the current one";
    }
}

TEST_F(HelloWorldEffectSwitchTest, AHandlerRestartsAPausedEngine)
{
    ASSERT_TRUE(waitForSketch());
    // The engine is paused first, so the handler can be seen restarting it.
    layer_->stopLumara();
    moveSlider(1, "strength", 4);
    EXPECT_FALSE(LMDirector::sharedDirector()->isPaused());
}

TEST_F(HelloWorldEffectSwitchTest, WithPaintADraggedSliderAsksOnceAndOnlyYesSketchesTheValue)
{
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    layer_->setPaintPresent(true);
    // Three moves in one drag. The stored value follows to 12, but with paint present the sketch
    // is kept and only one warning is raised.
    for (float value : {10.0f, 11.0f, 12.0f})
        moveSlider(1, "blurRadius", value);
    EXPECT_EQ(layer_->parameters().blurVal, 12);
    EXPECT_EQ(questionCount(), 1u) << "one warning for the whole drag";
    expectWarning(kSettingsMessage);
    EXPECT_EQ(layer_->finalSprite3(), sketch);

    // "No" keeps both the paint and the sketch.
    ASSERT_TRUE(answer(0));  // No
    EXPECT_EQ(layer_->finalSprite3(), sketch);
    EXPECT_TRUE(layer_->paintPresent());

    moveSlider(1, "blurRadius", 14);
    // "Yes" erases the paint, drops the sketch and keeps the new value of 14.
    ASSERT_TRUE(answer(1));  // Yes
    EXPECT_FALSE(layer_->paintPresent());
    EXPECT_EQ(layer_->finalSprite3(), nullptr);
    EXPECT_EQ(layer_->parameters().blurVal, 14);
}

TEST_F(HelloWorldEffectSwitchTest, WithPaintYesSwitchesOneEffectInTheDirectionAskedASecondLater)
{
    // The cases run in order: next takes effect 0 to 1, then previous takes it back to 0.
    const struct { const char* arrow; int expected; } cases[] = {{"next", 1}, {"previous", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrow);
        waitOutSwitchLock();
        layer_->setPaintPresent(true);
        const int before = layer_->currentSketchEffect();
        press(c.arrow);
        expectWarning(kEffectMessage);
        EXPECT_EQ(layer_->currentSketchEffect(), before);
        ASSERT_TRUE(answer(1));
        EXPECT_FALSE(layer_->paintPresent());
        // The switch waits kDeferredSwipeDelay after "Yes". It has not happened 0.05 s before that
        // delay and has happened 0.05 s after it.
        runFor(HelloWorld::kDeferredSwipeDelay - 0.05);
        EXPECT_EQ(layer_->currentSketchEffect(), before);
        runFor(0.1);
        EXPECT_EQ(layer_->currentSketchEffect(), c.expected);
    }
}

TEST_F(HelloWorldEffectSwitchTest, WithPaintNoKeepsTheEffectAndForgetsTheSwitch)
{
    layer_->setPaintPresent(true);
    press("next");
    // Index 0 is "No"; it keeps effect 0 and drops the pending switch.
    ASSERT_TRUE(answer(0));
    // A later "Yes" to a settings warning does not carry the forgotten switch out.
    moveSlider(1, "strength", 4);
    // "Yes" to the settings warning erases the paint, but no deferred switch follows.
    ASSERT_TRUE(answer(1));
    runFor(HelloWorld::kDeferredSwipeDelay + 0.1);
    EXPECT_EQ(layer_->currentSketchEffect(), 0);
}

TEST_F(HelloWorldEffectSwitchTest, SplitScreenWithPaintAsksAndNoFlipsTheSwitchBack)
{
    Switch* split = layer_->panel(7)->splitScreen();
    layer_->setPaintPresent(true);
    flipSplit(7, true);
    expectWarning(kSettingsMessage);
    // "No" turns the switch back off, and the split view stays off.
    ASSERT_TRUE(answer(0));
    EXPECT_FALSE(split->isOn());
    EXPECT_FALSE(layer_->drawHalfNormal());

    flipSplit(7, true);
    // "Yes" applies the split view and erases the paint.
    ASSERT_TRUE(answer(1));
    EXPECT_TRUE(layer_->drawHalfNormal());
    EXPECT_FALSE(layer_->paintPresent());

    flipSplit(7, false);  // no paint now: applied at once
    EXPECT_EQ(questionCount(), 0u);
    EXPECT_FALSE(layer_->drawHalfNormal());
}

TEST_F(HelloWorldEffectSwitchTest, AfterASwitchSplitScreenFollowsTheNewEffectsPanel)
{
    layer_->panel(1)->splitScreen()->setOn(true);
    // The next arrow moves to effect 1, whose panel is panel 1. Its switch is on, so the split
    // view turns on once the slide ends.
    press("next");
    runFor(HelloWorld::kSlideDuration + HelloWorld::kSlideExtraDelay + 0.05);
    EXPECT_TRUE(layer_->drawHalfNormal());
    waitOutSwitchLock();
    // Effect 2 uses panel 3, whose switch is off, so the split view turns off.
    press("next");
    runFor(HelloWorld::kSlideDuration + HelloWorld::kSlideExtraDelay + 0.05);
    EXPECT_FALSE(layer_->drawHalfNormal());
}

} // namespace
