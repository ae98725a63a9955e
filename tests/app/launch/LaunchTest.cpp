// The launch under each device class: the window, the GL view in its zoom container, the
// container's scale, the overlay buttons, the hidden help overlay and the running director.

#include "LaunchFixture.h"

#include "textures/LMTexture2D.h"

#include "services/LocalNotificationCenter.h"
#include "ui/GLLayerView.h"

#include "TestSupport.h"

#include <algorithm>

namespace {

// Expected layout for one device class. The four flags are the delegate's answers, and buttonSize
// is the size of both overlay buttons and of their images.
struct DeviceCase {
    DeviceClass device;
    Size window;
    Rect glView;
    Size container;
    double scale;  // of the container about the window's centre
    bool isIphone5, isIphoneX, isIpad;
    Size buttonSize;
};

// Phone812 and Tablet keep a 320-wide GL view and reach their window size by scaling the
// container. The scale literals are compared with EXPECT_EQ, so they must match the computed
// doubles exactly.
const DeviceCase kDevices[] = {
    {DeviceClass::Phone, {320, 480}, {{0, 0}, {320, 480}}, {320, 480}, 1, false, false, false, {44, 44}},
    {DeviceClass::Phone568, {320, 568}, {{0, 0}, {320, 568}}, {320, 568}, 1, true, false, false, {44, 44}},
    {DeviceClass::Phone812, {375, 812}, {{0, 0}, {320, 568}}, {320, 568}, 1.1699999570846558, true, true, false, {44, 44}},
    {DeviceClass::Tablet, {768, 1024}, {{0, 0}, {320, 480}}, {320, 480}, 2.1500000953674316, false, false, true, {33, 33}},
};

class LaunchTest : public LaunchFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(LaunchTest, BuildsTheDeviceClassesLayout)
{
    const DeviceCase& c = GetParam();
    launch(c.device);
    grafonaAppDelegate& app = *delegate_;
    EXPECT_EQ(grafonaAppDelegate::getInstance(), &app);
    EXPECT_EQ(LMUIViewHost::current(), &app);
    EXPECT_EQ(app.isIphone5(), c.isIphone5);
    EXPECT_EQ(app.isIphoneX(), c.isIphoneX);
    EXPECT_EQ(app.isIpad(), c.isIpad);
    // iPadScale() has the same value under every device class, not only Tablet.
    EXPECT_EQ(app.iPadScale().x, 2.1500000953674316);
    EXPECT_EQ(app.iPadScale().y, 2.1500000953674316);

    Window* window = app.window();
    EXPECT_EQ(window->frame(), (Rect{{0, 0}, c.window}));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->rootViewController(), app.viewController());
    EXPECT_EQ(app.glView()->frame(), c.glView);

    View* container = app.rootView();
    ASSERT_EQ(container->superview(), window);
    EXPECT_EQ(container->bounds().size, c.container);
    EXPECT_EQ(container->transform(), AffineTransformMakeScale(c.scale, c.scale));
    // With no scale the container sits at its own centre, for example (160, 240) on Phone. When
    // scaled, it is centred on the window, for example (187.5, 406) on Phone812 and (384, 512) on
    // Tablet.
    const Point centre = c.scale == 1 ? Point{c.container.width / 2, c.container.height / 2}
                                      : Point{c.window.width / 2, c.window.height / 2};
    EXPECT_EQ(container->center(), centre);

    // Back to front: the zoom container, the help overlay, then the two buttons over it.
    ASSERT_EQ(container->subviews().size(), 4u);
    MyScrollView* scroll = app.sV();
    EXPECT_EQ(container->subviews()[0].get(), scroll);
    EXPECT_EQ(container->subviews()[1].get(), app.blackView());
    RootViewController* root = app.viewController();
    EXPECT_EQ(container->subviews()[2].get(), root->undoButton());
    EXPECT_EQ(container->subviews()[3].get(), root->paintExitButton());
    EXPECT_EQ(root->sV(), scroll);

    EXPECT_EQ(scroll->frame(), (Rect{{0, 0}, c.container}));
    // Width comes from the window and height from the container. Phone812, for example, gives 375
    // by 568 inside a 320-wide frame.
    EXPECT_EQ(scroll->contentSize(), (Size{c.window.width, c.container.height}));
    EXPECT_EQ(scroll->minimumZoomScale(), 1);
    EXPECT_EQ(scroll->maximumZoomScale(), 1);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(scroll->isScrollEnabled());
    EXPECT_FALSE(scroll->isMultipleTouchEnabled());
    EXPECT_EQ(scroll->delegate(), root);
    EXPECT_EQ(scroll->tileContainerView(), app.glLayerView());
    EXPECT_EQ(app.glLayerView()->superview(), scroll);
    // The root view controller, as the scroll view's delegate, zooms the GL layer view. Minimum
    // and maximum zoom are both 1, so nothing actually zooms.
    EXPECT_EQ(root->viewForZoomingInScrollView(*scroll), app.glLayerView());

    Button* undo = root->undoButton();
    // A y of -52 places the undo button above the container's top edge.
    EXPECT_EQ(undo->frame(), (Rect{{14, -52}, c.buttonSize}));
    EXPECT_EQ(undo->imageForState(kControlStateNormal)->size(), c.buttonSize);
    EXPECT_EQ(undo->imageForState(kControlStateSelected)->size(), c.buttonSize);
    EXPECT_NE(undo->imageForState(kControlStateNormal), undo->imageForState(kControlStateSelected));
    Button* exit = root->paintExitButton();
    // The exit button sits 6 points from the 320-wide container's right edge: x is 320-44-6 = 270
    // on phones and 320-33-6 = 281 on Tablet.
    EXPECT_EQ(exit->frame(), (Rect{{320 - c.buttonSize.width - 6, 0}, c.buttonSize}));
    EXPECT_EQ(exit->imageForState(kControlStateSelected)->size(), c.buttonSize);
}

// Names each instance after the integer value of its DeviceClass, because gtest parameter names
// must be alphanumeric.
INSTANTIATE_TEST_SUITE_P(DeviceClasses, LaunchTest, ::testing::ValuesIn(kDevices),
                         [](const auto& test) { return std::to_string(static_cast<int>(test.param.device)); });

class LaunchStateTest : public LaunchFixture {};

TEST_F(LaunchStateTest, HelpOverlayIsBuiltHiddenUnderTheButtons)
{
    launch(DeviceClass::Phone568);
    View* overlay = delegate_->blackView();
    EXPECT_EQ(overlay->frame(), (Rect{{0, 0}, {320, 568}}));
    EXPECT_EQ(overlay->alpha(), 0);
    EXPECT_EQ(overlay->backgroundColor(), Color::black());
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    EXPECT_FALSE(delegate_->helpOnDisplay());

    const struct {
        ImageView* arrow;
        Point centre;
    } arrows[] = {{delegate_->arrow1(), {115, 107}}, {delegate_->arrow2(), {227, 152}}, {delegate_->arrow3(), {160, 317}}};
    for (const auto& a : arrows) {
        EXPECT_EQ(a.arrow->superview(), overlay);
        EXPECT_EQ(a.arrow->alpha(), 0);
        EXPECT_EQ(a.arrow->center(), a.centre);
        ASSERT_NE(a.arrow->image(), nullptr);
        // Bounds equal the image size, so each arrow is drawn at its natural size.
        EXPECT_EQ(a.arrow->bounds().size, a.arrow->image()->size());
    }
}

TEST_F(LaunchStateTest, DirectorRunsTheSceneByTimerInPortraitWithoutFrameRate)
{
    launch(DeviceClass::Phone);
    LMDirector* d = director();
    EXPECT_EQ(d->openGLView(), delegate_->glView());
    EXPECT_EQ(d->animationInterval(), 1.0 / 60);
    EXPECT_EQ(d->deviceOrientation(), kLMDeviceOrientationPortrait);
    EXPECT_FALSE(d->displayFPS());
    EXPECT_NE(d->fpsLabel(), nullptr) << "turning the frame-rate display on would draw nothing";
    EXPECT_FALSE(d->isPaused());
    EXPECT_EQ(LMTexture2D::defaultAlphaPixelFormat(), kLMPixelFormatRGBA8888);
    EXPECT_EQ(delegate_->glView()->pixelFormat(), kEAGLColorFormatRGB565);
    EXPECT_EQ(delegate_->glView()->depthFormat(), 0u);

    // The first 0.1 seconds lets the launch present its scene before frames are counted.
    runFor(0.1);
    EXPECT_NE(d->runningScene(), nullptr);
    const uint64_t frames = d->totalFrames();
    // At 1/60 seconds per frame, 0.5 seconds holds 30 frames. The extra 1/120 seconds (half a
    // frame) puts the deadline between ticks, so a tick landing on the deadline cannot change the
    // count.
    runFor(0.5 + 1.0 / 120);
    EXPECT_EQ(d->totalFrames() - frames, 30u);
    EXPECT_EQ(display_->lastFrame().width, 320);
    EXPECT_EQ(display_->lastFrame().height, 480);
}

TEST_F(LaunchStateTest, OldestModelsDrawThirtyFramesASecond)
{
    // Shows which machine strings count as old. "iPhone1,11" is not old, so a match needs the
    // whole string and not just a prefix. The empty string is not old either.
    for (const char* machine : {"iPhone1,1", "iPhone1,2", "iPod1,1", "iPod2,1", "iPod3,1", "iPhone2,1", "iPad1,1"})
        EXPECT_TRUE(grafonaAppDelegate::isOldDevice(machine)) << machine;
    for (const char* machine : {"iPhone3,1", "iPad2,1", "iPod4,1", "x86_64", "iPhone1,11", ""})
        EXPECT_FALSE(grafonaAppDelegate::isOldDevice(machine)) << machine;
    // Replaces the fixture's "x86_64" before launch, so the delegate reads this model.
    environment_.set("GRAFONA_MACHINE", "iPod2,1");
    launch(DeviceClass::Phone);
    EXPECT_TRUE(delegate_->oldDevice());
    EXPECT_EQ(director()->animationInterval(), 1.0 / 30);
}

TEST_F(LaunchStateTest, TheLaunchRunsTheGivenScene)
{
    LMRef<LMScene> scene = LMScene::node();
    DeviceProfile::setCurrent(DeviceProfile::forClass(DeviceClass::Phone));
    // Builds the delegate by hand, without launch(), so the factory can hand the launch this
    // test's scene.
    delegate_ = grafonaAppDelegate::create([&](SketchSceneHost&) { return scene; });
    Application::sharedApplication().setDelegate(delegate_);
    // A launch with no options is expected to return false.
    EXPECT_FALSE(ApplicationDriver::launch());
    runFor(0.1);
    EXPECT_EQ(director()->runningScene(), scene.get());
}

// A stored file the program reads back at start that is damaged stops nothing and loses nothing.
TEST_F(LaunchStateTest, DamagedStoredFilesAreMovedAsideAndTheProgramStarts)
{
    // Closing tags inside a comment once hid this nesting from the depth check; freeing the tree
    // overflowed the stack at every start.
    std::string deep = "<plist><!--";
    // 200,000 closing tags sit inside a comment. After the comment come 200,200 real nested arrays
    // and their closers, so counting the commented closers would cancel most of that depth.
    for (int i = 0; i < 200'000; ++i)
        deep += "</array>";
    deep += "-->";
    for (int i = 0; i < 200'200; ++i)
        deep += "<array>";
    for (int i = 0; i < 200'200; ++i)
        deep += "</array>";
    deep += "</plist>";
    // Each file is damaged a different way: the defaults are nested too deep, the notifications
    // file is not a property list, and the remote configuration has only a binary header.
    const std::pair<std::string, std::string> damaged[] = {
        {UserDefaults::kFileName, deep},
        {"LocalNotifications.plist", "not a property list"},
        {"RemoteConfig.plist", "bplist00"},
    };
    for (const auto& [name, bytes] : damaged)
        data_.write(name, bytes);
    CaptureLog log;
    LocalNotificationCenter::shared().reset();  // reads the folder again, as a new process
    launch(DeviceClass::Phone);
    runFor(0.1);
    ASSERT_TRUE(delegate_->glView());
    // The first activation starts the resume count and saves it.
    EXPECT_EQ(defaults()->objectForKey("aboutCount2"), PropertyValue(0));

    const std::vector<std::string> entries = data_.entries();
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const std::string prefix = name + ".corrupt-";
        // Each damaged file must still be present under "<name>.corrupt-" plus a suffix, with its
        // bytes unchanged.
        const auto aside = std::find_if(entries.begin(), entries.end(),
                                        [&](const std::string& entry) { return entry.starts_with(prefix); });
        ASSERT_NE(aside, entries.end());
        EXPECT_EQ(data_.read(*aside), bytes);
    }
    // A fresh defaults file was written in place of the moved one, and it holds the new resume
    // count.
    const std::optional<PropertyValue> saved = readPropertyListFile(data_.file(UserDefaults::kFileName));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->find("aboutCount2"));
    // Reads the folder again so notification state from this test's files does not carry into the
    // next test.
    LocalNotificationCenter::shared().reset();
}

} // namespace
