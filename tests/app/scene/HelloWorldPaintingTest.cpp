// Painting: stroke geometry, the paint, the eraser and the undo ring read back from the paint
// layer's texture; the pan and pinch of sketch mode; the sliders.

#include "SceneFixture.h"

#include "TestSupport.h"

#include "ui/PresentationRegistry.h"

#include <array>
#include <cmath>
#include <set>

namespace {

// Bucket 1's blue, the palette's colour at start.
constexpr PixelRGBA kBlue{0, 86, 211, 255};
constexpr PixelRGBA kTransparentWhite{255, 255, 255, 0};

class HelloWorldPaintingTest : public SceneFixture {
protected:
    // Paint mode over the first sketch.
    void SetUp() override
    {
        start();
        UserDefaults::standardUserDefaults()->setBool("paintHint", true);
        ASSERT_TRUE(waitForSketch());
        layer_->paintButton();
        ASSERT_EQ(layer_->currentMode(), 1);
        frame();  // the layer enters and takes touches; the brush gets its scale
    }

    PixelRGBA paintAt(int x, int y) const { return layer_->paintLayer()->getUIImageFromBuffer()->pixelAt(x, y); }

    // How many pixels of column x carry paint, counted from row `from` down to `to`.
    int paintedHeight(int x, int from, int to) const
    {
        LMRef<Image> paint = layer_->paintLayer()->getUIImageFromBuffer();
        int painted = 0;
        for (int y = from; y < to; ++y)
            painted += paint->pixelAt(x, y).a != 0;
        return painted;
    }

    void setBrushSize(float value)
    {
        Slider* size = layer_->brushSizeController()->sizeSlider();
        size->setValue(value);
        size->sendActionsForControlEvents(kControlEventValueChanged);
    }

    // Leaves paint mode once the press that entered it no longer locks the button.
    void leavePaintMode()
    {
        waitOutPaintButtonLock();
        layer_->paintButton();
        EXPECT_EQ(layer_->currentMode(), 0);
    }
    void waitOutPaintButtonLock()
    {
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kPaintButtonLock + kFrame);
    }

    void horizontalStroke(int y) { stroke({40, static_cast<double>(y)}, {{200, static_cast<double>(y)}}); }

    // The view point (x, y) in the engine's coordinates (y up).
    Point gl(double x, double y) const { return {x, layer_->size().height - y}; }
};

void expectPixel(PixelRGBA actual, PixelRGBA expected, int tolerance = 0)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(HelloWorldPaintingTest, StampsLieOnePointApartFromTheCurrentPointBackTowardThePrevious)
{
    const struct { Point from, to; std::vector<Point> stamps; } cases[] = {
        // Four points of travel: distances 0, 1, 2 and 3 from the current point.
        {{100, 200}, {104, 200}, {gl(104, 200), gl(103, 200), gl(102, 200), gl(101, 200)}},
        // 5 points along (3, 4): t = k / 5.
        {{50, 50}, {53, 54}, {gl(53, 54), gl(52.4, 53.2), gl(51.8, 52.4), gl(51.2, 51.6), gl(50.6, 50.8)}},
        // A fraction above a whole number gives one more stamp: k < 2.5 for k = 0, 1, 2.
        {{10, 10}, {12.5, 10}, {gl(12.5, 10), gl(11.5, 10), gl(10.5, 10)}},
        {{80, 80}, {80, 80}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        Touch* finger = press(c.from);
        move({{finger, c.to}});
        lift(finger);
        const std::vector<Point>& stamps = layer_->lastStamps();
        ASSERT_EQ(stamps.size(), c.stamps.size());
        for (size_t k = 0; k < stamps.size(); ++k) {
            EXPECT_NEAR(stamps[k].x, c.stamps[k].x, 1e-4) << k;
            EXPECT_NEAR(stamps[k].y, c.stamps[k].y, 1e-4) << k;
        }
    }
}

TEST_F(HelloWorldPaintingTest, AStrokePaintsThePaletteColourAndCapturesOneUndoLevel)
{
    expectPixel(paintAt(100, 100), kTransparentWhite);
    stroke({60, 100}, {{80, 100}, {100, 100}, {140, 100}});
    // Stamp centres are the full colour; the layer beside the stroke stays untouched.
    expectPixel(paintAt(100, 100), kBlue);
    expectPixel(paintAt(60, 100), kBlue);
    expectPixel(paintAt(100, 160), kTransparentWhite);
    EXPECT_TRUE(layer_->paintPresent());
    EXPECT_EQ(layer_->undoCount(), 1);
    EXPECT_EQ(layer_->paintCount(), 1);
    EXPECT_TRUE(layer_->undoEnabled());
    // The other brush sprites take the colour too.
    for (size_t brush = 0; brush < 7; ++brush) {
        const lmColor3B colour = layer_->brushSprite(brush)->color();
        EXPECT_EQ((std::array<int, 3>{colour.r, colour.g, colour.b}), (std::array<int, 3>{kBlue.r, kBlue.g, kBlue.b}))
            << brush;
    }
    // The capture was taken before the first stamp.
    expectPixel(layer_->undoLayer(1)->getUIImageFromBuffer()->pixelAt(100, 100), kTransparentWhite);
}

TEST_F(HelloWorldPaintingTest, AMoveWithoutTravelDrawsNothingButCountsAsPaintAndCapturesUndo)
{
    stroke({150, 150}, {{150, 150}});
    expectPixel(paintAt(150, 150), kTransparentWhite);
    EXPECT_TRUE(layer_->paintPresent());
    EXPECT_EQ(layer_->undoCount(), 1);
}

TEST_F(HelloWorldPaintingTest, FourStrokesThenFourUndosReachBackThreeStrokes)
{
    const int rows[] = {60, 140, 220, 300};
    for (int y : rows)
        stroke({40, static_cast<double>(y)}, {{200, static_cast<double>(y)}});
    EXPECT_EQ(layer_->undoCount(), 3);
    EXPECT_EQ(layer_->paintCount(), 4);
    const auto painted = [&](int strokes) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << strokes << " strokes, row " << rows[k]);
            expectPixel(paintAt(120, rows[k]), k < strokes ? kBlue : kTransparentWhite);
        }
    };
    painted(4);
    layer_->undoAction();
    painted(3);
    layer_->undoAction();
    painted(2);
    EXPECT_TRUE(layer_->undoEnabled());
    layer_->undoAction();
    painted(1);
    EXPECT_EQ(layer_->undoCount(), 0);
    EXPECT_FALSE(layer_->undoEnabled());
    layer_->undoAction();
    painted(1);  // the state before stroke 1 is not kept
    EXPECT_TRUE(layer_->paintPresent()) << "undo leaves the paint flag";
    // The ring still holds four distinct layers, and painting goes on into the restored one.
    std::set<LMRenderTexture*> layers{layer_->paintLayer()};
    for (int level = 1; level <= 3; ++level)
        layers.insert(layer_->undoLayer(level));
    EXPECT_EQ(layers.size(), 4u);
    stroke({40, 380}, {{200, 380}});
    painted(1);
    expectPixel(paintAt(120, 380), kBlue);
    EXPECT_EQ(layer_->undoCount(), 1);
}

TEST_F(HelloWorldPaintingTest, TheEraserTakesThePaintAwayUnderItsPathOnly)
{
    stroke({40, 200}, {{280, 200}});
    layer_->setEraserEnabled();
    EXPECT_FALSE(layer_->eraserHasBeenUsed());
    stroke({160, 120}, {{160, 280}});
    EXPECT_TRUE(layer_->eraserHasBeenUsed());
    // Where the pin passed, the alpha was multiplied by (1 - 1) and the white stamps lightened
    // what stays in the colour channels.
    const PixelRGBA erased = paintAt(160, 200);
    EXPECT_EQ(erased.a, 0);
    EXPECT_GT(erased.r, kBlue.r);
    expectPixel(paintAt(60, 200), kBlue);
    expectPixel(paintAt(260, 200), kBlue);
    EXPECT_TRUE(layer_->paintPresent());
    // Erasing is a stroke like any other: one undo brings the paint back.
    layer_->undoAction();
    expectPixel(paintAt(160, 200), kBlue);
    layer_->setEraserNotUsed();
    EXPECT_FALSE(layer_->eraserHasBeenUsed());
}

TEST_F(HelloWorldPaintingTest, ClearAllLeavesTransparentWhiteAndNoPaint)
{
    layer_->clearAllButton();
    EXPECT_EQ(layer_->undoCount(), 0) << "clearing a clean canvas leaves nothing to undo";
    EXPECT_FALSE(layer_->undoEnabled());
    stroke({40, 200}, {{280, 200}});
    layer_->clearAllButton();
    expectPixel(paintAt(160, 200), kTransparentWhite);
    EXPECT_FALSE(layer_->paintPresent());
}

TEST_F(HelloWorldPaintingTest, UndoAfterClearAllBringsBackTheCanvasAsItWasBeforeTheClear)
{
    const int rows[] = {60, 140, 220};
    const auto painted = [&](int strokes) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << strokes << " strokes, row " << rows[k]);
            expectPixel(paintAt(120, rows[k]), k < strokes ? kBlue : kTransparentWhite);
        }
    };
    for (int y : rows)
        horizontalStroke(y);
    // The panel's "Clear All", as the button sends it.
    layer_->brushSizeController()->clearAllButton()->sendActionsForControlEvents(kControlEventTouchDown);
    painted(0);
    EXPECT_FALSE(layer_->paintPresent());
    layer_->undoAction();
    painted(3);
    EXPECT_TRUE(layer_->paintPresent());
    layer_->undoAction();
    painted(2);

    // The undo sheet's "Clear All Paint" is undone the same way.
    ActionSheet* sheet = layer_->undoActionSheet();
    sheet->showInView(nullptr);
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(1));
    painted(0);
    EXPECT_FALSE(layer_->paintPresent());
    layer_->undoAction();
    painted(2);
    EXPECT_TRUE(layer_->paintPresent());
    // So leaving paint mode keeps it over the sketch.
    leavePaintMode();
    EXPECT_TRUE(layer_->capturePaint());
}

TEST_F(HelloWorldPaintingTest, TheSheetsUndoEntryIsOffWhileThereIsNothingToUndo)
{
    ActionSheet* sheet = layer_->undoActionSheet();
    ASSERT_EQ(sheet->buttonTitleAtIndex(0), "Undo");
    sheet->showInView(nullptr);
    EXPECT_FALSE(PresentationRegistry::shared().answerTop(0)) << "a disabled entry takes no press";
    EXPECT_TRUE(sheet->isVisible());
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);

    horizontalStroke(100);
    EXPECT_TRUE(sheet->isButtonEnabled(0));
    sheet->showInView(nullptr);
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
    expectPixel(paintAt(120, 100), kTransparentWhite);
    EXPECT_FALSE(sheet->isButtonEnabled(0));
}

TEST_F(HelloWorldPaintingTest, TheEraserAloneLeavesACleanCanvasClean)
{
    layer_->paintViewController()->button5Pressed();
    ASSERT_TRUE(layer_->eraserModeEnabled());
    stroke({40, 200}, {{280, 200}});
    EXPECT_TRUE(layer_->eraserHasBeenUsed());
    EXPECT_FALSE(layer_->paintPresent());
    // Leaving paint mode has nothing to keep over the sketch.
    leavePaintMode();
    EXPECT_FALSE(layer_->capturePaint());
}

TEST_F(HelloWorldPaintingTest, TheStampFollowsTheSizeSliderAroundTheSizeOfTheZoom)
{
    ScrollView* zoom = host_->zoomScrollView();
    ASSERT_TRUE(zoom);
    EXPECT_FLOAT_EQ(layer_->brushStrokeScale(), HelloWorld::kStartBrushStrokeScale) << "the layout's starting value";
    // The zoom's scale times (slider scale / 0.51), never below 1.5 points of the 64-pixel stamp.
    const struct { double zoom; float slider; float scale; } cases[] = {
        {1, 50, 0.5f}, {1, 100, 0.5f * 1.01f / 0.51f}, {1, 10, 0.5f * 0.11f / 0.51f}, {1, 1, 1.5f / 64},
        {2, 50, 0.21f}, {2, 100, 0.21f * 1.01f / 0.51f}, {2, 10, 0.21f * 0.11f / 0.51f}, {2, 1, 1.5f / 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", slider " << c.slider);
        zoom->setZoomScale(c.zoom);
        frame();
        setBrushSize(c.slider);
        EXPECT_NEAR(layer_->brushStroke()->scale(), c.scale, 1e-6);
        frame();
        EXPECT_NEAR(layer_->brushStroke()->scale(), c.scale, 1e-6) << "the frame keeps it";
    }
}

TEST_F(HelloWorldPaintingTest, AStrokeIsThinAtTheSlidersLeftEndAndThickAtItsRightEnd)
{
    const struct { float slider; int row; } strokes[] = {{1, 80}, {50, 200}, {100, 360}};
    for (const auto& s : strokes) {
        setBrushSize(s.slider);
        horizontalStroke(s.row);
    }
    const int thin = paintedHeight(120, 40, 120);
    const int start = paintedHeight(120, 140, 260);
    const int thick = paintedHeight(120, 290, 440);
    // The stamp is 64 pixels with a soft, partly clear edge: at the starting value's scale 0.5
    // a stroke is at most 32 points wide, at the right end's 0.99 about twice that.
    EXPECT_GE(thin, 1) << "still a line";
    EXPECT_LE(thin, 2);
    EXPECT_GE(start, 26);
    EXPECT_LE(start, 32);
    EXPECT_GE(thick, 2 * start - 4);
    EXPECT_LE(thick, 64);
}

TEST_F(HelloWorldPaintingTest, TheTimerHookTakesAnUndoLevelAndSwitchesModes)
{
    horizontalStroke(100);
    layer_->capturePrevLayer();
    EXPECT_EQ(layer_->paintCount(), 2);
    EXPECT_EQ(layer_->undoCount(), 1) << "counting a stroke captures nothing";
    waitOutPaintButtonLock();
    layer_->testTimer();
    EXPECT_EQ(layer_->paintCount(), 3);
    EXPECT_EQ(layer_->undoCount(), 2);
    expectPixel(layer_->undoLayer(1)->getUIImageFromBuffer()->pixelAt(120, 100), kBlue);
    EXPECT_EQ(layer_->currentMode(), 0);
}

TEST_F(HelloWorldPaintingTest, TwoFingersInPaintModeMoveNothingAndThreeOnlyMarkATouch)
{
    const Point photo = layer_->baby()->position();
    Touch* a = press({100, 100});
    Touch* b = press({200, 200});
    move({{a, {90, 90}}, {b, {220, 220}}});
    move({{a, {80, 80}}, {b, {240, 240}}});
    EXPECT_EQ(layer_->baby()->position(), photo);
    EXPECT_FLOAT_EQ(layer_->baby()->scaleX(), 1.1f);
    EXPECT_FALSE(layer_->touchInProgress());
    EXPECT_FALSE(layer_->paintPresent());
    Touch* c = press({150, 300});
    move({{a, {70, 70}}, {b, {250, 250}}, {c, {160, 310}}});
    EXPECT_TRUE(layer_->touchInProgress());
    EXPECT_EQ(layer_->baby()->position(), photo);
    EXPECT_FALSE(layer_->paintPresent());
}

TEST_F(HelloWorldPaintingTest, SlidersSetTheBrushPreviewAndThePaintStrength)
{
    Slider* size = layer_->brushSizeController()->sizeSlider();
    ASSERT_TRUE(size);
    const struct { float value; float scale; } sizes[] = {{49.5f, 0.51f}, {20.4f, 0.21f}, {1, 0.02f}, {100, 1.01f}};
    for (const auto& c : sizes) {
        size->setValue(c.value);
        size->sendActionsForControlEvents(kControlEventValueChanged);
        EXPECT_FLOAT_EQ(layer_->brush()->scale(), c.scale) << c.value;
        EXPECT_FLOAT_EQ(layer_->brushStrokeScale(), c.scale) << c.value;
    }
    Slider* strength = layer_->brushSizeController()->paintStrengthSlider();
    ASSERT_TRUE(strength);
    strength->setValue(200.7f);
    strength->sendActionsForControlEvents(kControlEventValueChanged);
    EXPECT_EQ(layer_->paintOpacity(), 200);
    EXPECT_EQ(layer_->paintLayer()->sprite()->opacity(), 200);
}

TEST_F(HelloWorldPaintingTest, LettingGoOfTheSizeSliderClosesThePanelOncePerHalfSecond)
{
    Slider* size = layer_->brushSizeController()->sizeSlider();
    layer_->showBrushSizeView();
    size->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_TRUE(layer_->brushSizeViewHidden());
    layer_->showBrushSizeView();
    size->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_FALSE(layer_->brushSizeViewHidden()) << "within 0.5 s the second let-go does nothing";
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kSliderFinishedLock + kFrame);
    size->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_TRUE(layer_->brushSizeViewHidden());
}

TEST_F(HelloWorldPaintingTest, ASwatchColourPaintsAndComponentsAboveOneAreClampedNotWrapped)
{
    layer_->paintViewController()->button2Pressed();  // bucket 2 takes the swatch colours
    const struct { float r, g, b; PixelRGBA expected; } cases[] = {
        {123, 32, 20, {123, 32, 20, 255}},
        // 1.05 of full red: 267.75 would wrap to 12 as a byte.
        {267.75f, 0, 0, {255, 0, 0, 255}},
    };
    int y = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        layer_->setPaintButtonColorWithR(c.r, c.g, c.b);
        EXPECT_TRUE(layer_->chooseColorViewHidden());
        stroke({40, static_cast<double>(y)}, {{200, static_cast<double>(y)}});
        expectPixel(paintAt(120, y), c.expected, 1);
        y += 80;
    }
}

// --- Sketch mode -----------------------------------------------------------------------------

class HelloWorldSketchTouchTest : public SceneFixture {
protected:
    void SetUp() override
    {
        start();
        ASSERT_TRUE(waitForSketch());
    }
};

TEST_F(HelloWorldSketchTouchTest, APanMovesThePhotoFromTheSecondMoveAndTheLiftSketchesAgain)
{
    const Point photo = layer_->baby()->position();
    Touch* finger = press({100, 100});
    move({{finger, {110, 120}}});  // the first move only learns that one finger is down
    EXPECT_EQ(layer_->baby()->position(), photo);
    EXPECT_TRUE(layer_->touchInProgress());
    move({{finger, {115, 110}}});
    EXPECT_EQ(layer_->baby()->position(), PointMake(photo.x + 5, photo.y + 10));
    ASSERT_TRUE(layer_->finalSprite3());
    lift(finger);
    EXPECT_FALSE(layer_->touchInProgress());
    EXPECT_FALSE(layer_->finalSprite3()) << "the moved photo is sketched again";
}

TEST_F(HelloWorldSketchTouchTest, WithPaintTheSketchMovesAlongAndNothingIsSketchedAgain)
{
    layer_->setPaintPresent(true);
    LMSprite* sketch = layer_->finalSprite3();
    const Point at = sketch->position();
    Touch* finger = press({100, 100});
    move({{finger, {100, 100}}});
    move({{finger, {90, 130}}});
    EXPECT_EQ(sketch->position(), PointMake(at.x - 10, at.y - 30));
    lift(finger);
    EXPECT_EQ(layer_->finalSprite3(), sketch);
}

TEST_F(HelloWorldSketchTouchTest, APinchScalesByExactly097Or103PerMove)
{
    layer_->setPaintPresent(true);
    Touch* a = press({100, 200});
    Touch* b = press({200, 200});
    float photo = layer_->baby()->scaleX();
    float sketch = layer_->finalSprite3()->scale();
    // Apart (100 -> 140 -> 180), then together (180 -> 120); the first move compares with 0.
    const struct { double ax, bx; float factor; } moves[] = {
        {80, 220, 1.03f}, {60, 240, 1.03f}, {90, 210, 0.97f}, {90, 210, 1.03f}};
    for (const auto& m : moves) {
        move({{a, {m.ax, 200}}, {b, {m.bx, 200}}});
        photo *= m.factor;
        sketch *= m.factor;
        EXPECT_FLOAT_EQ(layer_->baby()->scaleX(), photo) << m.ax;
        EXPECT_FLOAT_EQ(layer_->baby()->scaleY(), photo) << m.ax;
        EXPECT_FLOAT_EQ(layer_->finalSprite3()->scale(), sketch) << m.ax;
    }
}

} // namespace
