// The colour picker: hue, saturation and brightness to colour, picks on the map and the bar, the
// read-outs, components above 1, closing from the top bar, and the values kept on close.

#include "PaintFixture.h"

#include "paint/ColorHSB.h"

#include "image/BitmapContext.h"

#include <cmath>

namespace {

// Each channel is compared within 1e-9, so colours worked out through divisions such as 1/3 or 1 −
// 148/296 still match. Alpha is compared exactly and must be 1 in every call.
void expectColor(const Color& actual, double red, double green, double blue)
{
    EXPECT_NEAR(actual.red, red, 1e-9);
    EXPECT_NEAR(actual.green, green, 1e-9);
    EXPECT_NEAR(actual.blue, blue, 1e-9);
    EXPECT_EQ(actual.alpha, 1);
}

} // namespace

TEST(ColorHSBTest, CornersAndSectorsGiveTheColoursWorkedOutByHand)
{
    // The cases cover the primaries at full saturation and brightness, saturation 0 giving white
    // for any hue, and brightness 0 giving black for any hue or saturation. They also cover the
    // secondaries at the sector edges 1/6, 1/2 and 5/6, hue 1 wrapping back to red, and one inner
    // point. For (0.25, 0.5, 0.8): 0.25 × 6 = 1.5 lies in the second sector with fraction 0.5, so
    // green is the top 0.8, blue is 0.8 × (1 − 0.5) = 0.4, and red is 0.8 × (1 − 0.5 × 0.5) = 0.6.
    // The last case shows that brightness 1.05 is not clamped.
    const struct { double hue, saturation, brightness; Color rgb; } cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},       {1.0 / 3, 1, 1, {0, 1, 0, 1}}, {2.0 / 3, 1, 1, {0, 0, 1, 1}},
        {0, 0, 1, {1, 1, 1, 1}},       {1.0 / 3, 0, 1, {1, 1, 1, 1}}, {2.0 / 3, 0, 1, {1, 1, 1, 1}},
        {0, 1, 0, {0, 0, 0, 1}},       {1.0 / 3, 1, 0, {0, 0, 0, 1}}, {2.0 / 3, 0, 0, {0, 0, 0, 1}},
        {1.0 / 6, 1, 1, {1, 1, 0, 1}}, {0.5, 1, 1, {0, 1, 1, 1}},     {5.0 / 6, 1, 1, {1, 0, 1, 1}},
        {1, 1, 1, {1, 0, 0, 1}},       {0.25, 0.5, 0.8, {0.6, 0.8, 0.4, 1}},
        {0, 1, 1.05, {1.05, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The loop has no case index, so the trace prints the HSB triple of whichever case fails.
        SCOPED_TRACE(testing::Message() << "hsb " << c.hue << " " << c.saturation << " " << c.brightness);
        expectColor(colorWithHSB(c.hue, c.saturation, c.brightness), c.rgb.red, c.rgb.green, c.rgb.blue);
    }
}

// Every test here starts the scene with bucket 3 selected and points the picker at a 20×20 patch
// that belongs only to the fixture. That patch's background then shows exactly what the picker
// pushes out, with no bucket's patch involved.
class ColorPickerTest : public PaintFixture {
protected:
    void SetUp() override
    {
        start();
        palette()->button3Pressed();  // the palette becomes the picker's parent, bucket 3 selected
        // The fixture keeps its own reference to the patch in patch_ for the whole test, while the
        // picker is handed only a raw pointer.
        patch_ = View::viewWithFrame({{0, 0}, {20, 20}});
        picker()->setShowColorView(patch_.get());
    }

    std::string text(Label* label) const { return label->text(); }

    LMRef<View> patch_;
};

// Pressing the about button with no about controller set must leave the picker's subviews
// unchanged. Once a controller is set, its view joins the picker as the last subview.
TEST_F(ColorPickerTest, TheAboutButtonShowsTheAboutViewOnTopOnlyOnceOneIsSet)
{
    ColorPickerViewController* controller = pickerController();
    EXPECT_EQ(controller->aboutScreenViewController(), nullptr) << "nothing in the program sets it";
    const size_t subviews = picker()->subviews().size();
    controller->pressedAboutButton();
    EXPECT_EQ(picker()->subviews().size(), subviews);

    LMRef<AboutScreenViewController> about = AboutScreenViewController::controller();
    ASSERT_TRUE(about);
    controller->setAboutScreenViewController(about.get());
    controller->pressedAboutButton();
    EXPECT_EQ(about->view()->superview(), picker());
    EXPECT_EQ(picker()->subviews().back().get(), about->view());
}

// Besides checking that every outlet exists, this fixes the subview order: the map ImageView comes
// first and the gradient bar second. It also fixes the starting state: a yellow bar colour and
// brightness 0.5.
TEST_F(ColorPickerTest, TheLayoutMakesThePickerViewWithItsOutletsMapAndBar)
{
    ColorPickerView* view = picker();
    ASSERT_NE(view, nullptr);
    for (View* outlet : std::initializer_list<View*>{view->crossHairs(), view->brightnessBar(), view->showColor(),
                                                     view->colorInHex(), view->Rcoords(), view->Gcoords(),
                                                     view->Bcoords(), view->Hcoords(), view->Scoords(),
                                                     view->Lcoords()})
        EXPECT_NE(outlet, nullptr);
    EXPECT_EQ(view->gradientView()->frame(), ColorPickerView::kGradientFrame);
    EXPECT_EQ(view->gradientView()->theColor(), ColorMake(1, 1, 0));
    EXPECT_NE(view->gradientView()->image(), nullptr);
    // If the first subview is not an ImageView, the cast gives null and the ASSERT stops the test
    // before the frame check.
    auto* map = dynamic_cast<ImageView*>(view->subviews().front().get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->frame(), ColorPickerView::kColorMatrixFrame);
    // Touch arithmetic in these tests uses this 298×257 size. Hue is (x − 11) / 298 and saturation
    // is 1 − (y − 170) / 257, so the map spans x 11…309 and y 170…427.
    EXPECT_EQ(map->image()->size(), SizeMake(298, 257));
    EXPECT_EQ(view->subviews()[1].get(), view->gradientView());
    EXPECT_EQ(view->currentBrightness(), 0.5);
}

TEST_F(ColorPickerTest, TheMapsTopLeftCornerPicksFullRedAtTheCurrentBrightness)
{
    // At (11, 170), hue is (11 − 11) / 298 = 0 and saturation is 1 − 0 / 257 = 1.
    picker()->dispatchTouchEvent({11, 170});
    EXPECT_EQ(picker()->currentHue(), 0);
    EXPECT_EQ(picker()->currentSaturation(), 1);
    // HSB (0, 1, 0.5) = (0.5, 0, 0); 0.5 × 255 = 127.5 truncates to 127 = 0x7F.
    expectColor(picker()->currentColor(), 0.5, 0, 0);
    expectColor(picker()->showColor()->backgroundColor(), 0.5, 0, 0);
    expectColor(patch_->backgroundColor(), 0.5, 0, 0);
    expectColor(picker()->gradientView()->theColor(), 0.5, 0, 0);
    // The bar: white at its left end, the map's colour half way along 300 points, near black at 296.
    const Image* bar = picker()->gradientView()->image();
    ASSERT_EQ(bar->pixelWidth(), 296);
    // The bar's bytes are compared exactly, so any change to how the gradient is rendered or
    // rounded shows here.
    EXPECT_EQ(bar->pixelAt(0, 0), (PixelRGBA{255, 254, 254, 255}));
    EXPECT_EQ(bar->pixelAt(149, 0), (PixelRGBA{128, 1, 1, 255}));
    EXPECT_EQ(bar->pixelAt(295, 0), (PixelRGBA{4, 0, 0, 255}));
    // The hex, R and L read-outs all use the truncated 127. S shows saturation 1 scaled to 255.
    EXPECT_EQ(text(picker()->colorInHex()), "#7F0000");
    EXPECT_EQ(text(picker()->Rcoords()), "127");
    EXPECT_EQ(text(picker()->Gcoords()), "0");
    EXPECT_EQ(text(picker()->Bcoords()), "0");
    EXPECT_EQ(text(picker()->Hcoords()), "0");
    EXPECT_EQ(text(picker()->Scoords()), "255");
    EXPECT_EQ(text(picker()->Lcoords()), "127");
    // One pick is recorded in three places: the picker itself, the palette's entry for bucket 3
    // (selected in SetUp), and the crosshair view's centre.
    EXPECT_EQ(picker()->crosshairPosition(), PointMake(11, 170));
    EXPECT_EQ(palette()->crosshairPosition(3), PointMake(11, 170));
    EXPECT_EQ(picker()->crossHairs()->center(), PointMake(11, 170));
}

TEST_F(ColorPickerTest, ABrightnessPickKeepsTheHueAndSaturationPickedOnTheMap)
{
    // Hue 1/3 (green), saturation 1; then brightness 1 − 148/296 + 0.05 = 0.55.
    picker()->dispatchTouchEvent({11 + 298.0 / 3, 170});
    // The bar row is at y 135, and brightness is 1 − x / 296 + 0.05.
    picker()->dispatchTouchEvent({148, 135});
    // The result comes from a division, so it is compared with a tolerance rather than exactly.
    EXPECT_NEAR(picker()->currentBrightness(), 0.55, 1e-12);
    expectColor(patch_->backgroundColor(), 0, 0.55, 0);
    expectColor(picker()->getColorShown(), 0, 0.55, 0);
    EXPECT_EQ(text(picker()->colorInHex()), "#008C00");  // 0.55 × 255 = 140.25
    EXPECT_EQ(text(picker()->Gcoords()), "140");
    EXPECT_EQ(text(picker()->Hcoords()), "85");  // (1/3 in single precision) × 255 = 84.99…
    EXPECT_EQ(picker()->brightnessBar()->center(), PointMake(148, 135));
    // The bar touch is also stored by the palette for the selected bucket 3.
    EXPECT_EQ(palette()->gradientPosition(3), PointMake(148, 135));
    // The map's colour stays as it was picked.
    expectColor(picker()->currentColor(), 0, 0.5, 0);
}

// Touching at x 10 pushes brightness just past 1. The hex text and both patches clamp to 1, but
// the R read-out scales the raw value.
TEST_F(ColorPickerTest, BrightnessAboveOneIsClampedInTheHexPreviewAndBucketButNotInTheRGBReadOut)
{
    picker()->dispatchTouchEvent({11, 170});
    picker()->dispatchTouchEvent({10, 135});  // 1 − 10/296 + 0.05 = 1.0162…
    ASSERT_GT(picker()->currentBrightness(), 1);
    EXPECT_EQ(text(picker()->colorInHex()), "#FF0000");
    EXPECT_EQ(text(picker()->Rcoords()), "259");  // 1.0162 × 255 = 259.1
    expectColor(patch_->backgroundColor(), 1, 0, 0);
    expectColor(picker()->showColor()->backgroundColor(), 1, 0, 0);
    expectColor(picker()->getColorShown(), 1, 0, 0);
    // Each component is clamped to 0…1 before scaling: 1.05 gives FF, −0.2 gives 00, and 0.5 × 255
    // = 127.5 truncates to 7F.
    EXPECT_EQ(ColorPickerView::hexStringFromColor({1.05, -0.2, 0.5, 1}), "#FF007F");
}

// The first touch, inside the map, sets a known state. The points after it lie left of the map,
// beyond the bar's end, and between the bar row and the map's top. (309, 300) and (100, 427) sit
// exactly on 11 + 298 and 170 + 257, so the map's right and bottom edges count as outside.
TEST_F(ColorPickerTest, TouchesOutsideTheMapAndBarChangeNothing)
{
    picker()->dispatchTouchEvent({100, 300});
    const Color before = patch_->backgroundColor();
    for (Point outside : {PointMake(5, 300), PointMake(309, 300), PointMake(100, 427), PointMake(306, 135),
                          PointMake(100, 160)}) {
        SCOPED_TRACE(testing::Message() << outside.x << ", " << outside.y);
        picker()->dispatchTouchEvent(outside);
        EXPECT_EQ(patch_->backgroundColor(), before);
        EXPECT_EQ(picker()->crosshairPosition(), PointMake(100, 300));
    }
}

// The palette is the picker's parent from SetUp. A top-bar touch must close the picker through the
// palette, so the palette's own hidden flag flips while bucket 3 stays selected.
TEST_F(ColorPickerTest, ATouchOnTheTopBarClosesThePickerThroughThePalette)
{
    PaintViewController* p = palette();
    p->button3Pressed();  // second tap: open
    ASSERT_FALSE(p->colorPickerViewHidden());
    ViewTouch touch;
    // touchesBegan reads locationInWindow, so the point in picker coordinates is converted first.
    touch.locationInWindow = picker()->convertPointToView({160, 30}, nullptr);
    touch.view = picker();
    const ViewTouch* touches[] = {&touch};
    picker()->touchesBegan(touches);
    EXPECT_TRUE(p->colorPickerViewHidden());
    EXPECT_EQ(p->selectedButton(), 3);
}

// The touch at x 50 gives brightness 1 − 50/296 + 0.05 ≈ 0.8811. Drawing into a 1×1 context runs
// the display code, which then moves the marker to 0.8811 × 296 ≈ 260.8 rather than keeping the
// touched 50.
TEST_F(ColorPickerTest, RedrawingPlacesTheMarkerAtBrightnessTimesTheBarWidth)
{
    picker()->dispatchTouchEvent({50, 135});
    const double brightness = picker()->currentBrightness();
    LMRef<BitmapContext> context = BitmapContext::create(nullptr, 1, 1, 8, 0, ColorModel::RGB,
                                                         kImageAlphaPremultipliedLast);
    picker()->display(*context);
    EXPECT_EQ(picker()->brightnessBar()->center(), PointMake(brightness * 296, 135));
}

TEST_F(ColorPickerTest, ClosingKeepsHueSaturationAndBrightnessInTheUserDefaults)
{
    // A quarter across and half down the map gives hue 0.25 and saturation 1 − 128.5 / 257 = 0.5.
    // The bar touch at 74 gives 1 − 0.25 + 0.05 = 0.8.
    picker()->dispatchTouchEvent({11 + 298 * 0.25, 170 + 257 * 0.5});
    picker()->dispatchTouchEvent({74, 135});
    pickerController()->viewWillDisappear(false);
    // A fresh store reads what the file holds.
    UserDefaults::resetStandardUserDefaults(data_.path());
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // The values are stored as floats, so they are compared in single precision.
    EXPECT_FLOAT_EQ(defaults->floatForKey("hue"), 0.25f);
    EXPECT_FLOAT_EQ(defaults->floatForKey("sat"), 0.5f);
    EXPECT_FLOAT_EQ(defaults->floatForKey("bright"), static_cast<float>(1 - 74.0 / 296 + 0.05));
    // The view keeps them for the next opening.
    expectColor(pickerController()->getSelectedColor(), colorWithHSB(0.25, 0.5, 0.8).red,
                colorWithHSB(0.25, 0.5, 0.8).green, colorWithHSB(0.25, 0.5, 0.8).blue);
}

// SetUp already pressed bucket 3 once. The values saved are bucket 3's replayed start points:
// crosshair (11, 200), giving hue 0 and saturation 1 − 30/257, and marker x 23.
TEST_F(ColorPickerTest, TheSceneClosingThePickerSavesItsValues)
{
    palette()->button3Pressed();  // second tap: open, replaying bucket 3's points
    ASSERT_FALSE(layer_->colorPickerViewHidden());
    layer_->hideColorPickerView();
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    EXPECT_FLOAT_EQ(defaults->floatForKey("hue"), 0.0f);
    EXPECT_FLOAT_EQ(defaults->floatForKey("sat"), static_cast<float>(1 - 30.0 / 257));
    EXPECT_FLOAT_EQ(defaults->floatForKey("bright"), static_cast<float>(1 - 23.0 / 296 + 0.05));
}
