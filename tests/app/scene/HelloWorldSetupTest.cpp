// The scene's set-up under each device class, the brush scale, and the paper switch.

#include "SceneFixture.h"

#include "ui/ImageNamed.h"
#include "ui/PresentationRegistry.h"

#include "TestSupport.h"

#include <cmath>

namespace {

// Returns an empty size when the image cannot be loaded. The anchor checks below then reduce to
// the fixed offsets alone instead of failing on a null image.
Size imageSize(const char* name)
{
    LMRef<Image> image = imageNamed(name);
    return image ? image->size() : Size{};
}

// One device class under test, the canvas size it must produce, and whether the tablet offsets and
// the 0.75 frame scale apply.
struct DeviceCase {
    DeviceClass deviceClass;
    Size canvas;
    bool tablet;
};

// Parameterised over DeviceCase. Each instance calls start with its own device class, so no scene
// is shared between instances.
class HelloWorldSetupTest : public SceneFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(HelloWorldSetupTest, CanvasPanelsButtonsAndDotsArePlacedAsTheDeviceWants)
{
    // The canvas is checked three ways: the layer's size, the render target's pixel size, and the
    // paper matrix's columns and rows. All three must agree with the device's canvas.
    const DeviceCase device = GetParam();
    start(device.deviceClass);
    const double w = device.canvas.width;
    const double h = device.canvas.height;
    EXPECT_EQ(layer_->size(), device.canvas);
    LMRef<Image> shown = targetImage();
    EXPECT_EQ(shown->pixelWidth(), static_cast<int>(w));
    EXPECT_EQ(shown->pixelHeight(), static_cast<int>(h));
    EXPECT_EQ(layer_->paperIplImage().cols, static_cast<int>(w));
    EXPECT_EQ(layer_->paperIplImage().rows, static_cast<int>(h));

    // Panels from their layout files, outlets bound, sliders at the effects' defaults.
    const struct { int panel; const char* outlet; float value; } sliders[] = {
        {1, "strength", 3}, {1, "blurRadius", 6}, {2, "blurStrength", 15}, {3, "threshVal", 75},
        {4, "blurVal", 9}, {5, "strength", 3}, {5, "blurRadius", 6}, {5, "opacityVal", 0.2f},
        {6, "strength", 2}, {6, "outlineDarkness", 200}, {7, "strength", 3},
    };
    // SCOPED_TRACE names the panel and outlet, so a failing slider can be told apart. The ASSERT
    // ends the whole test if an outlet is unbound, which avoids calling value() on null.
    for (const auto& s : sliders) {
        SCOPED_TRACE(testing::Message() << "panel " << s.panel << " " << s.outlet);
        Slider* slider = layer_->panel(s.panel)->slider(s.outlet);
        ASSERT_TRUE(slider);
        EXPECT_FLOAT_EQ(slider->value(), s.value);
    }
    // Panels are numbered 1 to 7. Each one must have a split-screen switch and an info button,
    // start at (-270, 65), and sit in the host's GL layer view.
    for (int number = 1; number <= 7; ++number) {
        SCOPED_TRACE(number);
        SettingsPanel* panel = layer_->panel(number);
        EXPECT_TRUE(panel->splitScreen());
        EXPECT_TRUE(panel->infoButton());
        EXPECT_EQ(panel->view()->frame().origin, PointMake(-270, 65));
        EXPECT_EQ(panel->view()->superview(), host_->glLayerView());
    }
    // Only panel 1's frame size is checked.
    EXPECT_EQ(layer_->panel(1)->view()->frame().size, SizeMake(300, 200));

    // Each anchor is replaced by the position its button was placed at.
    const double frameScale = device.tablet ? 0.75 : 1;
    // The expected anchors are derived from each button image's own size. For the camera, x is 35
    // minus half the width and y is h minus 28 plus half the height. On a 480-high canvas y is
    // therefore 452 plus half the image height.
    const Size camera = imageSize("gf1_btn_camera.png");
    const HelloWorld::Anchors& a = layer_->anchors();
    EXPECT_EQ(a.topLeft, PointMake(35 - camera.width / 2, h - 28 + camera.height / 2));
    EXPECT_EQ(layer_->buttonWrapper("camera")->position(), a.topLeft);
    EXPECT_NEAR(layer_->buttonWrapper("camera")->uiItem()->bounds().size.width, camera.width * frameScale, 1e-9);
    const Size brush = imageSize("gf1_btn_brush.png");
    EXPECT_EQ(a.topRightInOne, PointMake(w / 2 - brush.width / 2, 24 + brush.height / 2 + (device.tablet ? -5 : 4)));
    const Size cog = imageSize("gf1_btn_cog.png");
    // On tablets the half width is scaled by 0.275 in float before widening to double. This
    // reproduces float rounding, so EXPECT_EQ can compare exactly.
    const double cogX = device.tablet ? (w - 32) - static_cast<double>(0.275f * static_cast<float>(cog.width / 2))
                                      : (w - 32) - cog.width / 2;
    EXPECT_EQ(a.topRight, PointMake(cogX, h - 28 + cog.height / 2));
    const Size share = imageSize("gf1_btn_share.png");
    EXPECT_EQ(a.bottomRight, PointMake(w - 30 - share.width / 2 + (device.tablet ? 5 : 0),
                                       24 + share.height / 2 - (device.tablet ? 5 : 0)));
    const Size next = imageSize("gf1_btn_next.png");
    EXPECT_EQ(a.rightArrowStartPoint, PointMake(w - 31 - next.width / 2 + 6, 75 + next.height / 2));
    // An anchor point of (1, 0) puts the arrow's bottom-right corner at its position.
    EXPECT_EQ(layer_->buttonWrapper("next")->anchorPoint(), PointMake(1, 0));
    for (const char* name : {"camera", "rotate", "cog", "paper", "share", "previous", "next"}) {
        EXPECT_FLOAT_EQ(layer_->buttonWrapper(name)->scale(), 0.9f) << name;
        EXPECT_EQ(layer_->buttonWrapper(name)->parent(), layer_) << name;
    }
    // The mail button's wrapper exists but has no parent, so it is not in the scene.
    EXPECT_EQ(layer_->buttonWrapper("mail")->parent(), nullptr);

    // Seven dots from the arrow's row, the selected one over the first.
    ASSERT_EQ(layer_->dots().size(), 7u);
    // The dots are 13 points apart, starting 44 left of centre. On a 320-wide canvas they run from
    // x 116 (k 0) to 194 (k 6), all 16 points below the left arrow's start row.
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(layer_->dots()[k]->position(), PointMake(w / 2 + 13.0 * k - 44, a.leftArrowStartPoint.y - 16)) << k;
    EXPECT_EQ(layer_->selectedDot()->position(), layer_->dots()[0]->position());

    // The engine menus exist but are never part of the scene.
    EXPECT_TRUE(layer_->starMenu());
    // starMenu and menuAlt must both have no parent.
    EXPECT_EQ(layer_->starMenu()->parent(), nullptr);
    EXPECT_EQ(layer_->menuAlt()->parent(), nullptr);
}

// Phone812 is expected to get the same 320 by 568 canvas as Phone568. Tablet is expected to get
// the 320 by 480 phone canvas with the tablet offsets.
INSTANTIATE_TEST_SUITE_P(Devices, HelloWorldSetupTest,
                         ::testing::Values(DeviceCase{DeviceClass::Phone, {320, 480}, false},
                                           DeviceCase{DeviceClass::Phone568, {320, 568}, false},
                                           DeviceCase{DeviceClass::Phone812, {320, 568}, false},
                                           DeviceCase{DeviceClass::Tablet, {320, 480}, true}));

class HelloWorldSceneTest : public SceneFixture {
protected:
    // The fixture's teardown runs first, and then any alerts or sheets the test left pending are
    // cleared. Without this, they would carry into the next test's registry checks.
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
    }
};

// The "isFirstTime" default written by the first start survives stop and start within the test.
// That is why the second launch no longer asks for help.
TEST_F(HelloWorldSceneTest, OnlyTheFirstLaunchAsksForTheHelp)
{
    start();
    EXPECT_TRUE(layer_->needToShowHelp());
    EXPECT_TRUE(host_->firstTime());
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("isFirstTime"), "set");
    stop();
    start();
    EXPECT_FALSE(layer_->needToShowHelp());
    EXPECT_FALSE(host_->firstTime());
}

TEST_F(HelloWorldSceneTest, BrushScaleFollowsTheZoom)
{
    start();
    // Each case resets the brush scale to 0.3 first, so the result depends on the zoom alone. Zoom
    // 3.0 gives the same 0.16 as 2.5, and zoom 0.8 leaves the 0.3 as it was.
    const struct { double zoom; float before; float expected; } cases[] = {
        {1.0, 0.3f, 0.5f}, {1.5, 0.3f, 0.26f}, {2.0, 0.3f, 0.21f}, {2.5, 0.3f, 0.16f}, {3.0, 0.3f, 0.16f},
        {0.8, 0.3f, 0.3f},
    };
    ScrollView* zoom = host_->zoomScrollView();
    // The range 0.5 to 5 contains every case's zoom.
    zoom->setMinimumZoomScale(0.5);
    zoom->setMaximumZoomScale(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        zoom->setZoomScale(c.zoom);
        layer_->brushStroke()->setScale(c.before);
        frame();
        EXPECT_NEAR(layer_->brushStroke()->scale(), c.expected, 1e-6);
    }
}

TEST_F(HelloWorldSceneTest, PaperChangesAtOnceWithoutPaintAndAfterTheWarningWithPaint)
{
    start();
    // Copying a cv::Mat shares its buffer. Comparing data pointers therefore tells whether
    // changePaper replaced the paper, and the L1 norm confirms the pixels differ.
    const cv::Mat paper22 = layer_->paperIplImage();
    layer_->changePaper(3);
    EXPECT_TRUE(layer_->needsRefresh());
    const cv::Mat paper3 = layer_->paperIplImage();
    EXPECT_NE(paper3.data, paper22.data);
    EXPECT_GT(cv::norm(paper3, paper22, cv::NORM_L1), 0);

    // needsRefresh is cleared so the check below shows whether the paint-present path sets it.
    layer_->setNeedsRefresh(false);
    layer_->setPaintPresent(true);
    layer_->changePaper(5);
    EXPECT_EQ(layer_->paperIplImage().data, paper3.data) << "paint present: nothing changes yet";
    EXPECT_FALSE(layer_->needsRefresh());
    // The warning accepted: the paint goes and the paper asked for is applied.
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(1));
    // The paper file is loaded directly as a reference. An L1 norm of 0 means the applied paper is
    // identical pixel for pixel.
    const cv::Mat paper5 = CreateIplImageFromUIImageRGB(*imageNamed("gf1_paper_5.png"));
    EXPECT_EQ(cv::norm(layer_->paperIplImage(), paper5, cv::NORM_L1), 0);
    EXPECT_FALSE(layer_->paintPresent());
}

TEST_F(HelloWorldSceneTest, AMissingPaperKeepsTheOldOneAndSaysSo)
{
    start();
    const uchar* before = layer_->paperIplImage().data;
    LMSprite* sprite = layer_->paperSprite();
    CaptureLog log;
    // No paper 99 is expected. The buffer and sprite must stay the same objects, and the log must
    // name the missing file.
    layer_->changePaper(99);
    EXPECT_EQ(layer_->paperIplImage().data, before);
    EXPECT_EQ(layer_->paperSprite(), sprite);
    EXPECT_TRUE(log.contains("gf1_paper_99.png"));
}

TEST_F(HelloWorldSceneTest, TallPhonesUseTheirOwnPaperFiles)
{
    // Each tall device class gets its own start and stop, so the two scenes never overlap.
    for (DeviceClass device : {DeviceClass::Phone568, DeviceClass::Phone812}) {
        start(device);
        const cv::Mat expected = CreateIplImageFromUIImageRGB(*imageNamed("gf1_paper_ip5_22.png"));
        EXPECT_EQ(cv::norm(layer_->paperIplImage(), expected, cv::NORM_L1), 0) << static_cast<int>(device);
        stop();
    }
}

TEST_F(HelloWorldSceneTest, TheNextArrowStepsTheEffectOnceEveryLockPeriod)
{
    start();
    Button* next = dynamic_cast<Button*>(layer_->buttonWrapper("next")->uiItem());
    ASSERT_TRUE(next);
    next->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(layer_->currentSketchEffect(), 1);
    EXPECT_EQ(layer_->selectedDot()->position(), layer_->dots()[1]->position());
    next->sendActionsForControlEvents(kControlEventTouchUpInside);
    // A second tap inside the lock period is ignored. Once the lock plus 0.01 s has passed, the
    // next tap steps from 1 to 2.
    EXPECT_EQ(layer_->currentSketchEffect(), 1) << "locked for 0.6 s";
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kSwipeLock + 0.01);
    next->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(layer_->currentSketchEffect(), 2);
}

TEST_F(HelloWorldSceneTest, ASliderStoresItsRoundedValueAndAsksForANewSketch)
{
    start();
    ASSERT_TRUE(waitForSketch());
    Slider* blur = layer_->panel(1)->slider("blurRadius");
    // 8.5 is expected to be stored as 9.
    blur->setValue(8.5f);
    blur->sendActionsForControlEvents(kControlEventValueChanged);
    EXPECT_EQ(layer_->parameters().blurVal, 9);
    // A dropped final sprite shows that the slider change asked for a new sketch.
    EXPECT_FALSE(layer_->finalSprite3());
    EXPECT_FLOAT_EQ(layer_->panel(2)->getBlurStrengthVal(), 15) << "the other pencil's default";
    layer_->panel(2)->slider("blurStrength")->setValue(21.25f);
    EXPECT_FLOAT_EQ(layer_->panel(2)->getBlurStrengthVal(), 21.25f);
    // getBlurStrengthVal returns 0 on a panel that lacks the blurStrength slider.
    EXPECT_FLOAT_EQ(layer_->panel(1)->getBlurStrengthVal(), 0) << "a panel without that slider";
    Switch* split = layer_->panel(3)->splitScreen();
    split->setOn(true);
    split->sendActionsForControlEvents(kControlEventValueChanged);
    EXPECT_TRUE(layer_->drawHalfNormal());
}

} // namespace
