// Paint mode: the paint button's hint, lock and refusals; entering and leaving (zoom, panels,
// the slides of tables A and B on the virtual clock, the paint kept over the sketch); the
// slides of the three paint panels; the overlay buttons while the colour picker comes in and
// once it is in.

#include "SceneFixture.h"

#include "ui/PresentationRegistry.h"

#include "TestSupport.h"

namespace {

void expectAt(const LMNode* node, Point expected, const char* name)
{
    EXPECT_NEAR(node->position().x, expected.x, 1e-4) << name;
    EXPECT_NEAR(node->position().y, expected.y, 1e-4) << name;
}

class HelloWorldPaintModeTest : public SceneFixture {
protected:
    void startWithoutHint(DeviceClass deviceClass = DeviceClass::Phone)
    {
        start(deviceClass);
        UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    }
    // Frames for `seconds` of the virtual clock.
    void advance(double seconds) { RunLoop::main()->runUntilDate(RunLoop::main()->now() + seconds); }
    // A press once the last one's lock has passed.
    void pressAfterLock()
    {
        advance(HelloWorld::kPaintButtonLock + kFrame);
        layer_->paintButton();
    }
    Point offset(Point p, double dx, double dy) const { return {p.x + dx, p.y + dy}; }
};

TEST_F(HelloWorldPaintModeTest, TheFirstPressEverShowsTheHintOnce)
{
    start();
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    PendingPresentation* hint = PresentationRegistry::shared().top();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->presentationTitle(), "Hint");
    auto* alert = dynamic_cast<AlertView*>(hint);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              "You can control the brush size by using the pinch gesture to zoom in and out of the image.");
    EXPECT_EQ(alert->tag(), HelloWorld::kPaintHintAlertTag);
    EXPECT_EQ(hint->buttonTitles(), std::vector<std::string>{"Ok"});
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey("paintHint"));
    EXPECT_EQ(layer_->currentMode(), 1) << "the hint does not hold the switch back";
    hint->answer(0);
    pressAfterLock();
    EXPECT_FALSE(PresentationRegistry::shared().top());
    EXPECT_EQ(layer_->currentMode(), 0);
}

TEST_F(HelloWorldPaintModeTest, PaintStrengthStartsAt255OnlyForTheThresholdWithoutSplitScreen)
{
    const struct { int effect; bool split; int opacity; } cases[] = {
        {kEffectInkThreshold, false, 255}, {kEffectInkThreshold, true, 150}, {0, false, 150}, {kEffectEdges, true, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << (c.split ? " split" : ""));
        startWithoutHint();
        layer_->setCurrentSketchEffect(c.effect);
        layer_->setDrawHalfNormal(c.split);
        ASSERT_TRUE(waitForSketch());
        layer_->paintButton();
        EXPECT_EQ(layer_->paintOpacity(), c.opacity);
        EXPECT_EQ(layer_->paintLayer()->sprite()->opacity(), c.opacity);
        EXPECT_FLOAT_EQ(layer_->brushSizeController()->paintStrengthSlider()->value(), static_cast<float>(c.opacity));
        stop();
    }
}

TEST_F(HelloWorldPaintModeTest, PressesWithinHalfASecondOrBeforeTheSketchShowsAreRefused)
{
    startWithoutHint();
    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 0) << "no sketch and no run yet: paint mode would never get one";
    frame();
    ASSERT_TRUE(layer_->sketching());
    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 0);
    EXPECT_FALSE(layer_->paintButtonPressed()) << "a refused press takes no lock";
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 1);
    advance(HelloWorld::kPaintButtonLock - 0.1);
    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 1);
    advance(0.1 + kFrame);
    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 0);
}

TEST_F(HelloWorldPaintModeTest, EnteringAndLeavingSlideTheControlsAsTheTablesSay)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    const HelloWorld::Anchors& a = layer_->anchors();
    const Size s = layer_->size();
    ScrollView* zoom = host_->zoomScrollView();

    layer_->paintButton();
    EXPECT_EQ(layer_->currentMode(), 1);
    EXPECT_FALSE(layer_->target()->parent()) << "the render target leaves the scene";
    EXPECT_EQ(zoom->minimumZoomScale(), 1);
    EXPECT_EQ(zoom->maximumZoomScale(), 5);
    EXPECT_FALSE(layer_->menuAlt()->isTouchEnabled());
    for (int number = 1; number <= 7; ++number)
        EXPECT_TRUE(layer_->panel(number)->view()->isHidden()) << number;
    EXPECT_TRUE(layer_->inTransition());
    advance(0.5);
    const struct { const char* name; Point at; } tableA[] = {
        {"camera", offset(a.topLeft, 0, 60)},       {"rotate", offset(a.topLeftInOne, 0, 60)},
        {"cog", offset(a.topRight, 0, 75)},         {"share", offset(a.bottomRight, 0, -90)},
        {"paper", offset(a.bottomLeft, 0, -90)},    {"previous", offset(a.leftArrowStartPoint, -200, 0)},
        {"next", offset(a.rightArrowStartPoint, 200, 0)}, {"paint", a.topRight},
    };
    for (const auto& row : tableA)
        expectAt(layer_->buttonWrapper(row.name), row.at, row.name);
    expectAt(layer_->paintViewWrapper(), {layer_->paintViewWrapperPoint().x, 22}, "palette");
    EXPECT_EQ(layer_->dots().front()->opacity(), 0);
    EXPECT_EQ(layer_->selectedDot()->opacity(), 0);
    EXPECT_FALSE(layer_->buttonWrapper("paint")->visible());
    EXPECT_FALSE(host_->paintExitButton()->isHidden());
    EXPECT_FALSE(host_->undoButton()->isHidden());
    EXPECT_EQ(host_->undoButton()->transform(), AffineTransformMakeTranslation(0, 60));
    EXPECT_FALSE(layer_->inTransition());

    zoom->setZoomScale(3);
    pressAfterLock();
    EXPECT_EQ(layer_->currentMode(), 0);
    EXPECT_EQ(layer_->target()->parent(), layer_);
    EXPECT_EQ(zoom->maximumZoomScale(), 1);
    EXPECT_EQ(zoom->zoomScale(), 1);
    EXPECT_EQ(zoom->bounds().origin, PointMake(0, 0));
    EXPECT_TRUE(layer_->menuAlt()->isTouchEnabled());
    for (int number = 1; number <= 7; ++number)
        EXPECT_FALSE(layer_->panel(number)->view()->isHidden()) << number;
    EXPECT_TRUE(host_->paintExitButton()->isHidden());
    advance(0.6);
    const struct { const char* name; Point at; } tableB[] = {
        {"camera", a.topLeft}, {"rotate", a.topLeftInOne}, {"cog", a.topRight}, {"share", a.bottomRight},
        {"paper", a.bottomLeft}, {"previous", a.leftArrowStartPoint}, {"next", a.rightArrowStartPoint},
        {"paint", a.topRightInOne},
    };
    for (const auto& row : tableB)
        expectAt(layer_->buttonWrapper(row.name), row.at, row.name);
    expectAt(layer_->paintViewWrapper(), {s.width / 2, -45}, "palette");
    EXPECT_EQ(layer_->dots().front()->opacity(), 255);
    EXPECT_TRUE(layer_->buttonWrapper("paint")->visible());
    EXPECT_EQ(host_->undoButton()->transform(), AffineTransformIdentity);
    EXPECT_FALSE(layer_->inTransition());
}

TEST_F(HelloWorldPaintModeTest, LeavingWithTheBrushPanelOpenOnlyClosesIt)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    layer_->showBrushSizeView();
    pressAfterLock();
    EXPECT_EQ(layer_->currentMode(), 1);
    EXPECT_TRUE(layer_->brushSizeViewHidden());
    pressAfterLock();
    EXPECT_EQ(layer_->currentMode(), 0);
}

TEST_F(HelloWorldPaintModeTest, WithTheSwatchesShowingAPressOnlyClosesThemEvenMidSlide)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    advance(HelloWorld::kPaintButtonLock + kFrame);
    layer_->showChooseColorView();
    frame();  // the panel is on its way in, nowhere near the centre yet
    layer_->paintButton();
    EXPECT_TRUE(layer_->chooseColorViewHidden());
    EXPECT_EQ(layer_->currentMode(), 1);
    EXPECT_FALSE(layer_->paintButtonPressed());
}

// Once in, the colour picker's close bar lies over paint mode's way out and undo (all of them on
// the 480-point phone, all but a strip along the top on the 568-point one): a press of either
// while the picker comes in closes it, as the bar does, and does nothing else. Once it is in, a
// press does what the button does: undo hides the picker and undoes a stroke, the way out leaves
// paint mode and the picker goes with the palette.
TEST_F(HelloWorldPaintModeTest, OverlayButtonsCloseThePickerComingInAndActOnceItIsIn)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    frame();
    stroke({40, 200}, {{280, 200}});
    stroke({40, 260}, {{280, 260}});
    advance(HelloWorld::kPaintButtonLock + kFrame);
    const struct {
        const char* moment;
        double slid;
        bool acts;
    } moments[] = {
        {"coming in", kFrame, false},
        {"nearly in", HelloWorld::kColorPickerSlideDuration - kFrame, false},
        {"in", HelloWorld::kColorPickerSlideDuration + kFrame, true},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        const auto openPicker = [&] {
            advance(HelloWorld::kColorPickerSlideDuration + kFrame);  // the last one gone
            layer_->paintViewController()->button1Pressed();       // the selected bucket again: its picker
            advance(m.slid);
            ASSERT_FALSE(layer_->colorPickerViewHidden());
        };
        const int undoLevels = layer_->undoCount();
        openPicker();
        host_->undoButton()->sendActionsForControlEvents(kControlEventTouchDown);
        EXPECT_TRUE(layer_->colorPickerViewHidden());
        EXPECT_EQ(layer_->undoCount(), m.acts ? undoLevels - 1 : undoLevels);

        openPicker();
        host_->paintExitButton()->sendActionsForControlEvents(kControlEventTouchDown);
        EXPECT_TRUE(layer_->colorPickerViewHidden());
        EXPECT_EQ(layer_->currentMode(), m.acts ? 0 : 1);
    }
}

TEST_F(HelloWorldPaintModeTest, PaintStaysOverTheSketchAfterLeavingAndTheBareSketchComesBack)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    layer_->paintButton();
    frame();
    stroke({40, 200}, {{280, 200}});
    pressAfterLock();
    EXPECT_TRUE(layer_->capturePaint());
    EXPECT_EQ(layer_->originalSketchBeforePaint(), sketch);
    frame();
    EXPECT_FALSE(layer_->capturePaint());
    EXPECT_NE(layer_->finalSprite3(), sketch) << "sketch and paint were baked into one sprite";
    // Blue at opacity 150 over the light paper: far more blue than red.
    const PixelRGBA composed = targetImage()->pixelAt(160, 200);
    EXPECT_GT(composed.b - composed.r, 60);
    // The baked sprite is opaque: later frames show the paint as it was composed, not paler.
    frame();
    const PixelRGBA shown = targetImage()->pixelAt(160, 200);
    EXPECT_NEAR(shown.r, composed.r, 2);
    EXPECT_NEAR(shown.g, composed.g, 2);
    EXPECT_NEAR(shown.b, composed.b, 2);
    pressAfterLock();
    EXPECT_EQ(layer_->finalSprite3(), sketch);
    EXPECT_EQ(layer_->paintOpacity(), 150);
}

TEST_F(HelloWorldPaintModeTest, AskingForThePaintLayerSpriteKeepsTheSketchAndBakesTheNextFrame)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    EXPECT_EQ(layer_->getPaintLayerSprite(), nullptr);
    EXPECT_EQ(layer_->originalSketchBeforePaint(), sketch);
    EXPECT_TRUE(layer_->capturePaint());
    frame();
    EXPECT_FALSE(layer_->capturePaint());
    EXPECT_NE(layer_->finalSprite3(), sketch);
    EXPECT_EQ(layer_->originalSketchBeforePaint(), sketch);
}

TEST_F(HelloWorldPaintModeTest, EnteringWithSplitScreenDrawsThePhotoHalfIntoTheSketch)
{
    startWithoutHint();
    ASSERT_TRUE(layer_->newBaseImage(*twoToneImage(layer_->size(), 160)));
    layer_->setDrawHalfNormal(true);
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    layer_->paintButton();
    EXPECT_NE(layer_->finalSprite3(), sketch);
    LMRef<Image> baked = layer_->swapLayer()->getUIImageFromBuffer();
    EXPECT_EQ(baked->pixelAt(60, 60).r, 0) << "the photo's black top, left half";
    EXPECT_EQ(baked->pixelAt(60, 400).r, 255);
    EXPECT_GT(baked->pixelAt(260, 60).r, 100) << "the sketch, right half";
}

TEST_F(HelloWorldPaintModeTest, LeavingWithSplitScreenKeepsThePaintOverThePhotoHalf)
{
    startWithoutHint();
    ASSERT_TRUE(layer_->newBaseImage(*twoToneImage(layer_->size(), 160)));
    layer_->setDrawHalfNormal(true);
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    frame();
    stroke({20, 400}, {{300, 400}});  // over the photo's white on the left, the sketch on the right
    pressAfterLock();
    frame();
    ASSERT_FALSE(layer_->capturePaint());
    // Blue at opacity 150 on both halves, in what is shown and in the sketch that is now kept
    // (and saved): the photo half lies under the paint, not over it.
    for (int shown = 0; shown < 2; ++shown) {
        LMRef<Image> canvas = targetImage();
        for (int x : {60, 260}) {
            const PixelRGBA p = canvas->pixelAt(x, 400);
            EXPECT_GT(p.b - p.r, 60) << "x " << x << ", frame " << shown;
        }
        frame();
    }
}

TEST_F(HelloWorldPaintModeTest, PanelsSlideInAndOutAsTableCSays)
{
    startWithoutHint();
    ASSERT_TRUE(waitForSketch());
    layer_->paintButton();
    const double w = layer_->size().width;
    const double h = layer_->size().height;
    const Point centre{w / 2, 240};
    const Point parked{w / 2 + 400, 240};

    layer_->showBrushSizeView();
    advance(0.25);
    expectAt(layer_->brushSizeWrapper(), centre, "brush panel in");
    EXPECT_FALSE(layer_->brushSizeViewHidden());

    layer_->showChooseColorView();  // closes the brush panel first
    advance(0.25);
    expectAt(layer_->chooseColorWrapper(), centre, "swatches in");
    expectAt(layer_->brushSizeWrapper(), parked, "brush panel out");
    EXPECT_TRUE(layer_->brushSizeViewHidden());
    EXPECT_FALSE(layer_->chooseColorViewHidden());

    layer_->showColorPickerView();
    advance(0.15);
    expectAt(layer_->colorPickerView(), {w / 2, h / 2 + 42}, "picker in");
    EXPECT_FALSE(layer_->colorPickerViewHidden());

    layer_->showBrushSizeView();  // closes the picker and the swatches
    advance(0.25);
    expectAt(layer_->colorPickerView(), {1.5 * w + 10, h / 2 + 42}, "picker out");
    expectAt(layer_->chooseColorWrapper(), parked, "swatches out");
    EXPECT_TRUE(layer_->colorPickerViewHidden());
    EXPECT_TRUE(layer_->chooseColorViewHidden());
}

} // namespace
