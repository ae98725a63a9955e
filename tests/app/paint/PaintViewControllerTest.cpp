// The paint palette: start-up state, bucket taps and second taps, the eraser, bucket 2's colour
// and the picker positions each bucket keeps; and the swatch panel's colours.

#include "PaintFixture.h"

#include "ui/ImageNamed.h"

#include <optional>

// Each test calls start itself, some with a device class, so the fixture adds nothing.
class PaintViewControllerTest : public PaintFixture {};

TEST_F(PaintViewControllerTest, StartsWithBucketOneSelectedAndTheBucketsColoursAndPositions)
{
    start();
    PaintViewController* p = palette();
    EXPECT_EQ(p->parent(), layer_);
    EXPECT_EQ(p->selectedButton(), 1);
    EXPECT_TRUE(p->colorPickerViewHidden());
    EXPECT_FALSE(p->brushSizeViewVisible());
    EXPECT_EQ(p->bucketView(1)->backgroundColor(), startBlue());
    EXPECT_EQ(p->bucketView(2)->backgroundColor(), startBlue());
    // Bucket 3 starts red, with equal green and blue.
    EXPECT_EQ(p->bucketView(3)->backgroundColor(), ColorMake(0.973333, 0.113619, 0.113619));
    EXPECT_EQ(p->getColor(), startBlue());
    // Each bucket keeps its own crosshair and bar-marker point. Buckets 1 and 2 start with the
    // same marker point (82, 146).
    const struct { int bucket; Point crosshair, gradient; } positions[] = {
        {1, {94, 201}, {82, 146}}, {2, {233, 219}, {82, 146}}, {3, {11, 200}, {23, 141}}};
    for (const auto& expected : positions) {
        SCOPED_TRACE(expected.bucket);
        EXPECT_EQ(p->crosshairPosition(expected.bucket), expected.crosshair);
        EXPECT_EQ(p->gradientPosition(expected.bucket), expected.gradient);
    }
}

// On the 568-point phone, the palette wrapper is parked 45 points above the top edge. The
// brush-size and swatch wrappers sit 400 points right of centre, and the picker sits at 1.5 ×
// width + 50, past the right edge.
TEST_F(PaintViewControllerTest, PanelsAreWrappedAndParkedOffTheCanvas)
{
    start(DeviceClass::Phone568);
    const double w = layer_->size().width;
    const double h = layer_->size().height;
    EXPECT_EQ(layer_->paintViewWrapper()->position(), PointMake(w / 2 - 15, -45));
    EXPECT_EQ(layer_->paintViewWrapperPoint(), PointMake(w / 2 - 15, -45));
    EXPECT_EQ(layer_->paintViewWrapper()->uiItem(), palette()->view());
    EXPECT_EQ(layer_->brushSizeWrapper()->position(), PointMake(w / 2 + 400, 240));
    EXPECT_EQ(layer_->chooseColorWrapper()->position(), PointMake(w / 2 + 400, 240));
    EXPECT_EQ(layer_->colorPickerView()->position(), PointMake(1.5 * w + 50, h / 2 + 42));
    EXPECT_EQ(layer_->colorPickerView()->uiItem(), picker());
    EXPECT_EQ(layer_->colorPickerView()->contentSize(), SizeMake(320, 440));
    EXPECT_EQ(layer_->brushSizeController()->parent(), layer_);
    EXPECT_EQ(layer_->chooseColorController()->parent(), layer_);
}

// Tapping a bucket that is not selected selects it and sets its tap count to 1. Tapping it again
// opens the picker and resets the count to 0. A third tap closes the picker, and the count stays
// 0.
TEST_F(PaintViewControllerTest, SecondTapOnBucketOneOpensThePickerForItAndAThirdClosesIt)
{
    start();
    PaintViewController* p = palette();
    p->button3Pressed();
    ASSERT_EQ(p->selectedButton(), 3);
    EXPECT_EQ(p->tapCount(3), 1);

    p->button1Pressed();  // selects
    EXPECT_EQ(p->selectedButton(), 1);
    EXPECT_EQ(p->tapCount(1), 1);
    EXPECT_TRUE(p->colorPickerViewHidden());

    p->button1Pressed();  // opens the picker on bucket 1's patch, which takes the picker's colour
    EXPECT_FALSE(p->colorPickerViewHidden());
    EXPECT_EQ(p->tapCount(1), 0);
    EXPECT_EQ(picker()->showColorView(), p->bucketView(1));
    // On opening, the bucket's patch takes the picker's selected colour.
    EXPECT_EQ(p->bucketView(1)->backgroundColor(), pickerController()->getSelectedColor());

    p->button1Pressed();  // closes it
    EXPECT_TRUE(p->colorPickerViewHidden());
    EXPECT_EQ(p->tapCount(1), 0);
}

TEST_F(PaintViewControllerTest, OpeningThePickerForBucketThreeReplaysItsStoredPointsOntoItsPatch)
{
    start();
    PaintViewController* p = palette();
    p->button3Pressed();
    p->button3Pressed();
    EXPECT_FALSE(p->colorPickerViewHidden());
    EXPECT_FALSE(layer_->colorPickerViewHidden());
    EXPECT_EQ(picker()->showColorView(), p->bucketView(3));
    // Crosshair (11, 200): hue 0, saturation 1 - 30/257; marker x 23: brightness 1 - 23/296 + 0.05.
    const double s = 1 - 30.0 / 257;
    const double b = 1 - 23.0 / 296 + 0.05;
    const Color patch = p->bucketView(3)->backgroundColor();
    // At hue 0, red equals brightness while green and blue are both brightness × (1 − saturation).
    EXPECT_NEAR(patch.red, b, 1e-12);
    EXPECT_NEAR(patch.green, b * (1 - s), 1e-12);
    EXPECT_NEAR(patch.blue, b * (1 - s), 1e-12);
}

// The picker is already open for bucket 1, so a single tap on bucket 3 is enough. It selects
// bucket 3, keeps the picker open, retargets the patch, moves both markers to bucket 3's stored
// points, and leaves its tap count at 0.
TEST_F(PaintViewControllerTest, TappingBucketThreeWhileThePickerIsOpenForBucketOneMovesItThere)
{
    start();
    PaintViewController* p = palette();
    p->button1Pressed();  // bucket 1 is selected at start: this is its second tap
    ASSERT_FALSE(layer_->colorPickerViewHidden());
    ASSERT_EQ(picker()->crosshairPosition(), PointMake(94, 201));

    p->button3Pressed();
    EXPECT_EQ(p->selectedButton(), 3);
    EXPECT_FALSE(p->colorPickerViewHidden());
    EXPECT_FALSE(layer_->colorPickerViewHidden());
    EXPECT_EQ(picker()->showColorView(), p->bucketView(3));
    EXPECT_EQ(picker()->crosshairPosition(), PointMake(11, 200));
    EXPECT_EQ(picker()->gradientPosition(), PointMake(23, 141));
    EXPECT_EQ(p->tapCount(3), 0);
}

// Bucket 2 has no select-then-open sequence: every press toggles the swatch panel, so odd presses
// show it and even presses hide it. The picker stays hidden throughout.
TEST_F(PaintViewControllerTest, EveryPressOfBucketTwoTogglesTheSwatchPanel)
{
    start();
    PaintViewController* p = palette();
    for (int press = 1; press <= 4; ++press) {
        SCOPED_TRACE(press);
        p->button2Pressed();
        EXPECT_EQ(p->selectedButton(), 2);
        EXPECT_EQ(layer_->chooseColorViewHidden(), press % 2 == 0);
        EXPECT_TRUE(p->colorPickerViewHidden());
    }
    // Even though the picker never opened, its patch target has moved to bucket 2.
    EXPECT_EQ(picker()->showColorView(), p->bucketView(2));
}

// A touch-up-inside on swatch 13 runs the button's action. That action colours bucket 2 and closes
// the panel, and the picker tag then opens the picker on bucket 2's patch.
TEST_F(PaintViewControllerTest, ASwatchColoursBucketTwoAndClosesThePanelAndTagFifteenOpensThePicker)
{
    start();
    PaintViewController* p = palette();
    ChooseColorViewController* swatches = layer_->chooseColorController();
    p->button2Pressed();
    ASSERT_FALSE(layer_->chooseColorViewHidden());
    swatches->swatchButton(13)->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(p->bucketView(2)->backgroundColor(), Color::black());
    EXPECT_TRUE(layer_->chooseColorViewHidden());

    swatches->colorButtonPressed(ChooseColorViewController::kPickerTag);
    EXPECT_FALSE(layer_->colorPickerViewHidden());
    EXPECT_EQ(picker()->showColorView(), p->bucketView(2));
}

// Picker touches are stored only under the selected bucket. Once the eraser is chosen they are
// stored under none, and buckets 1 and 2 keep their start points.
TEST_F(PaintViewControllerTest, PickerTouchesAreKeptForTheSelectedBucketOnlyAndNotForTheEraser)
{
    start();
    PaintViewController* p = palette();
    p->button3Pressed();  // also makes the palette the picker's parent
    picker()->dispatchTouchEvent({100, 300});
    picker()->dispatchTouchEvent({50, 130});
    EXPECT_EQ(p->crosshairPosition(3), PointMake(100, 300));
    EXPECT_EQ(p->gradientPosition(3), PointMake(50, 130));
    EXPECT_EQ(p->crosshairPosition(1), PointMake(94, 201));

    p->button5Pressed();
    picker()->dispatchTouchEvent({200, 200});
    EXPECT_EQ(p->crosshairPosition(3), PointMake(100, 300));
    EXPECT_EQ(p->crosshairPosition(1), PointMake(94, 201));
    EXPECT_EQ(p->crosshairPosition(2), PointMake(233, 219));
}

// The eraser swaps in the open icon and paints with bucket 3's colour. A second eraser press, or
// closing the palette, leaves it selected. Choosing a bucket restores the plain icon and that
// bucket's colour.
TEST_F(PaintViewControllerTest, TheEraserOpensItsIconAndPaintsWithBucketThreesColourUntilABucketIsChosen)
{
    start();
    PaintViewController* p = palette();
    p->button5Pressed();
    EXPECT_EQ(p->selectedButton(), PaintViewController::kEraser);
    EXPECT_EQ(p->button5()->imageForState(kControlStateNormal), imageNamed("eraser_icon_open.png").get());
    EXPECT_EQ(p->getColor(), p->bucketView(3)->backgroundColor());
    p->button5Pressed();
    EXPECT_EQ(p->selectedButton(), PaintViewController::kEraser);

    p->closePalette();  // nothing for the eraser
    EXPECT_EQ(p->selectedButton(), PaintViewController::kEraser);

    p->button2Pressed();
    EXPECT_EQ(p->selectedButton(), 2);
    EXPECT_EQ(p->button5()->imageForState(kControlStateNormal), imageNamed("eraser_icon.png").get());
    EXPECT_EQ(p->getColor(), startBlue());
}

// Swatch colours are 0…255 triples, and tag 0 is the start-up blue. Tag 15 gives no colour because
// it stands for the full picker. Tags 13 and 14 are black, and 16 and 99 also come back black.
TEST_F(PaintViewControllerTest, SwatchesGiveThePartsColoursAndTagFifteenTheFullPicker)
{
    const struct { int64_t tag; std::optional<std::array<float, 3>> rgb; } cases[] = {
        {0, {{0, 86, 211}}},    {1, {{123, 32, 20}}},   {7, {{254, 2, 210}}},   {11, {{255, 255, 255}}},
        {12, {{255, 248, 82}}}, {13, {{0, 0, 0}}},      {14, {{0, 0, 0}}},      {15, std::nullopt},
        {16, {{0, 0, 0}}},      {99, {{0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ChooseColorViewController::swatchColor(c.tag), c.rgb);
    }
}

// setColorWithR takes 0…255 components and only changes bucket 2's patch. Swatch 0's 86 and 211
// come back equal to startBlue's single-precision /255 values, and bucket 1 is untouched.
TEST_F(PaintViewControllerTest, BucketTwoTakesASwatchColourAndSwatchZeroIsTheStartUpBlue)
{
    start();
    PaintViewController* p = palette();
    const std::array<float, 3> black = *ChooseColorViewController::swatchColor(13);
    p->setColorWithR(black[0], black[1], black[2]);
    EXPECT_EQ(p->bucketView(2)->backgroundColor(), Color::black());
    const std::array<float, 3> blue = *ChooseColorViewController::swatchColor(0);
    p->setColorWithR(blue[0], blue[1], blue[2]);
    EXPECT_EQ(p->bucketView(2)->backgroundColor(), startBlue());
    EXPECT_EQ(p->bucketView(1)->backgroundColor(), startBlue());
}

// Each of the kSwatchCount buttons must carry its own index as its tag and have a touch-up-inside
// action. The picker button is looked up by its own tag.
TEST_F(PaintViewControllerTest, TheSwatchLayoutTagsItsFifteenButtonsInOrder)
{
    start();
    ChooseColorViewController* swatches = layer_->chooseColorController();
    for (int64_t tag = 0; tag < ChooseColorViewController::kSwatchCount; ++tag) {
        SCOPED_TRACE(tag);
        Button* button = swatches->swatchButton(tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->tag(), tag);
        EXPECT_TRUE(button->allControlEvents() & kControlEventTouchUpInside);
    }
    EXPECT_NE(swatches->view()->viewWithTag(ChooseColorViewController::kPickerTag), nullptr);
}

TEST_F(PaintViewControllerTest, OnTheTabletThePaletteShowsItsIconsAtThreeQuartersAndANarrowerSecondPatch)
{
    start(DeviceClass::Tablet);
    PaintViewController* p = palette();
    const Rect patch = p->bucketView(2)->frame();
    EXPECT_EQ(patch.origin, PointMake(87 + 3, 34));
    EXPECT_NEAR(patch.size.width, 20 * 0.75, 1e-9);
    EXPECT_NEAR(patch.size.height, 24 * 0.85, 1e-9);
    // Scaled to whole pixels; bucket 1 gets the plain image back once the palette is set up.
    const struct { Button* button; double side; } icons[] = {
        {p->bucketButton(1), 50}, {p->bucketButton(2), 37.5}, {p->bucketButton(3), 37.5}, {p->button4(), 33},
        {p->button5(), 37.5}};
    // Icons are scaled to whole pixels, so 37.5 may land on 37 or 38; hence the 0.5 tolerance.
    for (const auto& icon : icons) {
        const Size size = icon.button->imageForState(kControlStateNormal)->size();
        EXPECT_NEAR(size.width, icon.side, 0.5);
        EXPECT_NEAR(size.height, icon.side, 0.5);
    }
}

// The scene hides the picker behind the palette's back; the palette must see it as hidden, or
// its next second tap only "closes" the closed picker and one more press is needed.
struct SceneHidesPicker {
    // This names the case in output and, with spaces removed, in the test name.
    const char* way;
    // This hides the picker by acting on the scene, not on the palette.
    void (*hide)(HelloWorld& scene);
    int pressesToReopen;  // presses of bucket 1 until the picker shows again
};

// Without this, googletest would print the parameter as raw bytes; here it prints only the way.
void PrintTo(const SceneHidesPicker& c, std::ostream* out)
{
    *out << c.way;
}

class PickerHiddenBySceneTest : public PaintViewControllerTest,
                                public ::testing::WithParamInterface<SceneHidesPicker> {};

// The picker is opened with bucket 1's second tap and then hidden by the scene. After that,
// pressesToReopen − 1 presses must leave it hidden and the next press must show it. The eraser
// case needs 2 because the eraser takes the selection, so the first press only reselects bucket 1.
TEST_P(PickerHiddenBySceneTest, TheUsualPressesOpenItAgain)
{
    start();
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    ASSERT_TRUE(waitForSketch());  // no run holds the paint button back later
    layer_->paintButton();
    ASSERT_EQ(layer_->currentMode(), 1);
    PaintViewController* p = palette();
    p->button1Pressed();  // bucket 1 is selected: its second tap opens the picker
    ASSERT_FALSE(layer_->colorPickerViewHidden());

    GetParam().hide(*layer_);
    ASSERT_TRUE(layer_->colorPickerViewHidden());
    EXPECT_TRUE(p->colorPickerViewHidden());
    for (int press = 1; press < GetParam().pressesToReopen; ++press) {
        p->button1Pressed();
        EXPECT_TRUE(layer_->colorPickerViewHidden()) << "press " << press;
    }
    p->button1Pressed();
    EXPECT_FALSE(layer_->colorPickerViewHidden());
    EXPECT_FALSE(p->colorPickerViewHidden());
}

// Before each press, the main loop runs past kPaintButtonLock plus 0.05 s, so the button is not
// held back. The two presses leave paint mode and enter it again.
void leaveAndEnterPaintMode(HelloWorld& scene)
{
    for (int press = 0; press < 2; ++press) {
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kPaintButtonLock + 0.05);
        scene.paintButton();
    }
    ASSERT_EQ(scene.currentMode(), 1);
}

// googletest test names allow only letters, digits and underscores, so spaces are removed from the
// way, giving for example "modechange".
INSTANTIATE_TEST_SUITE_P(
    Ways, PickerHiddenBySceneTest,
    ::testing::Values(SceneHidesPicker{"eraser", [](HelloWorld& s) { s.paintViewController()->button5Pressed(); }, 2},
                      SceneHidesPicker{"undo", [](HelloWorld& s) { s.undoButton(); }, 1},
                      SceneHidesPicker{"mode change", leaveAndEnterPaintMode, 1}),
    [](const ::testing::TestParamInfo<SceneHidesPicker>& param) {
        std::string name = param.param.way;
        std::erase(name, ' ');
        return name;
    });
