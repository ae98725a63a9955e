// Every device class launched as the program launches it (`--device`, a real window, Xvfb when
// no display is set), driven through the window's mouse: the scene's controls lie inside the
// window and take clicks, the paper chooser is out of sight when closed, the canvas fills the
// container and the paper covers it, the paint palette's buttons lie inside the window and no
// button shows a line along the edges of its box, a click on the top of paint mode's way out
// with the colour picker open leaves paint mode where the way out shows and closes the picker
// where the picker covers it, the scene's buttons are drawn at their size from the start and keep
// it through paint mode, and the about screen covers what the container covers.
// GRAFONA_SCREENSHOT_DIR, when set, keeps a screenshot of each device there to look at.

#include "LaunchFixture.h"

#include "../../platform/window/SyntheticInput.h"
#include "../../platform/window/XServer.h"

#include "launch/ApplicationRun.h"
#include "launch/CommandLine.h"
#include "paint/PaintViewController.h"
#include "scene/HelloWorld.h"

#include "window/SDLDisplay.h"
#include "HangLimit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

using Pixel = FrameImage::Pixel;

struct DeviceCase {
    const char* name;
    Size screen;
    // The container's size on the screen: the canvas, scaled on the tablet and the 812-point phone.
    Rect container;
    // The open colour picker (440 points tall, its centre 42 above the canvas's) starts below the
    // top of the 568-point canvas, leaving a strip of paint mode's way out above it; on the
    // 480-point canvas it reaches past the top.
    bool exitShowsAbovePicker;
    // Window points per point of a scene button's picture: the container's scale, times 3/4 on
    // the tablet, whose buttons are made at 3/4 of their pictures.
    double buttonScale;
};

const DeviceCase kDevices[] = {
    {"phone480", {320, 480}, {{0, 0}, {320, 480}}, false, 1},
    {"phone568", {320, 568}, {{0, 0}, {320, 568}}, true, 1},
    // 320 x 568 scaled by 1.17 about the centre of 375 x 812.
    {"phone812", {375, 812}, {{0.3, 73.72}, {374.4, 664.56}}, true, 1.17},
    // 320 x 480 scaled by 2.15 about the centre of 768 x 1024.
    {"tablet", {768, 1024}, {{40, -4}, {688, 1032}}, false, 2.15 * 0.75},
};

// The cog's picture is 50 points wide; its dark disc has a radius of 23.5. The scene shows the
// cog at 0.9.
constexpr double kCogDiscOnScene = 0.9 * 47;

// Names the case in test listings.
void PrintTo(const DeviceCase& device, std::ostream* out)
{
    *out << device.name;
}

const char* const kControls[] = {"camera", "rotate", "paint", "cog", "paper", "share", "previous", "next"};

Rect onScreen(const View& view)
{
    return view.convertRectToView(view.bounds(), nullptr);
}

bool contains(const Rect& outer, const Rect& inner, double slack = 0.01)
{
    return inner.origin.x >= outer.origin.x - slack && inner.origin.y >= outer.origin.y - slack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + slack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + slack;
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

Point centreOf(const Rect& r)
{
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// Whether two screenshots differ by more than `slack` in a channel at a window pixel (y down
// from the top).
bool pixelsDiffer(const FrameImage& a, const FrameImage& b, int x, int y, int slack)
{
    if (x < 0 || y < 0 || x >= a.width || y >= a.height)
        return false;
    const Pixel p = a.pixel(x, a.height - 1 - y), q = b.pixel(x, b.height - 1 - y);
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > slack;
}

std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           " x " + std::to_string(r.size.height) + ")";
}

class DeviceLayoutWindowTest : public LaunchFixture, public testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        LaunchFixture::SetUp();
        // The scene reads the bundle's layouts and sounds too.
        environment_.set("GRAFONA_RESOURCES", GRAFONA_BUNDLE_DIR);
        Bundle::resetMainBundle();
    }

    void TearDown() override
    {
        if (window_)
            window_->setRootWindow(nullptr);
        window_ = nullptr;
        LaunchFixture::TearDown();
    }

    // The program's own steps from its command line to its window, short of its endless loop.
    void launchProgram(const char* device)
    {
        CommandLine line = parseCommandLine({"--device", device, "--window"});
        ASSERT_EQ(line.error, "");
        line.options.sceneFactory = HelloWorld::scene;
        // Seen already: the paint button's hint alert would cover the window.
        defaults()->setBool("paintHint", true);
        applyLaunchOptions(line.options);
        delegate_ = grafonaAppDelegate::create(line.options.sceneFactory);
        Application::sharedApplication().setDelegate(delegate_);
        ApplicationDriver::launch();
        ASSERT_NE(delegate_->glView(), nullptr) << "no OpenGL ES 1.1 context";
        window_ = openApplicationWindow(*delegate_);
        if (!window_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        settle();
        layer_ = HelloWorld::layerOfScene(director()->runningScene());
        ASSERT_NE(layer_, nullptr);
    }

    // Frames and window ticks until the slides are over and no sketch is being made.
    void settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        runFor(0.6);
        window_->update();
        while (layer_ && layer_->sketching() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            runFor(1.0 / 60);
            window_->update();
        }
    }

    // A left click at a window point, through the window's event queue.
    void click(Point at)
    {
        const double m = window_->magnification();
        synthetic::click({at.x * m, at.y * m});
        window_->update();
    }

    Rect windowBounds() const { return delegate_->window()->bounds(); }

    FrameImage screenshot(const std::string& name)
    {
        window_->update();
        FrameImage shot = window_->screenshot();
        if (const char* folder = std::getenv("GRAFONA_SCREENSHOT_DIR")) {
            EXPECT_TRUE(shot.writePNG(std::string(folder) + "/" + GetParam().name + "-" + name + ".png"));
        }
        return shot;
    }

    // Window pixels outside the container that are not black: something that escaped the
    // container, such as the closed paper chooser below it.
    int litOutsideContainer(const FrameImage& shot) const
    {
        const double m = window_->magnification();
        const Rect c = GetParam().container;
        int lit = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const Point p{(x + 0.5) / m, (shot.height - 1 - y + 0.5) / m};
                const bool inside = p.x >= c.origin.x && p.x < c.origin.x + c.size.width && p.y >= c.origin.y &&
                                    p.y < c.origin.y + c.size.height;
                const Pixel px = shot.pixel(x, y);
                lit += !inside && (px.r > 8 || px.g > 8 || px.b > 8);
            }
        }
        return lit;
    }

    // Pixels of the last window column and row inside `box` (window points) that differ between
    // two screenshots by more than a little, in the quarters next to the box's corners (a round
    // picture reaches the box's edges in their middles).
    int edgePixelsThatDiffer(const FrameImage& a, const FrameImage& b, const Rect& box) const
    {
        const double m = window_->magnification();
        // The first pixel whose centre lies at or beyond `edge`.
        const auto first = [m](double edge) { return static_cast<int>(std::ceil(edge * m - 0.5)); };
        const int left = first(box.origin.x), top = first(box.origin.y);
        const int right = first(RectGetMaxX(box)) - 1, bottom = first(RectGetMaxY(box)) - 1;
        const int quarterWide = (right - left) / 4, quarterHigh = (bottom - top) / 4;
        const auto differs = [&](int x, int y) { return pixelsDiffer(a, b, x, y, 24); };
        int differing = 0;
        for (int y = top; y <= bottom; ++y)
            differing += (y <= top + quarterHigh || y >= bottom - quarterHigh) && differs(right, y);
        for (int x = left; x < right; ++x)
            differing += (x <= left + quarterWide || x >= right - quarterWide) && differs(x, bottom);
        return differing;
    }

    // The width and height in window pixels of a scene button's dark base: the box of the pixels
    // around its frame that change much when it is hidden. The light line around the base, over
    // a light paper, changes them less.
    Size drawnSize(const char* name)
    {
        View* button = layer_->buttonWrapper(name)->uiItem();
        const FrameImage shown = screenshot(std::string(name) + "-shown");
        button->setHidden(true);
        const FrameImage bare = screenshot(std::string(name) + "-bare");
        button->setHidden(false);
        const double m = window_->magnification();
        const Rect frame = onScreen(*button);
        const double margin = frame.size.width / 4;
        const Rect around{{(frame.origin.x - margin) * m, (frame.origin.y - margin) * m},
                          {(frame.size.width + 2 * margin) * m, (frame.size.height + 2 * margin) * m}};
        return differingExtent(shown, bare, around, 64);
    }

    // The width and height of the box of the pixels inside `area` (window pixels) at which two
    // screenshots differ by more than `slack`.
    static Size differingExtent(const FrameImage& a, const FrameImage& b, const Rect& area, int slack)
    {
        const int left = static_cast<int>(area.origin.x), top = static_cast<int>(area.origin.y);
        const int right = static_cast<int>(RectGetMaxX(area)), bottom = static_cast<int>(RectGetMaxY(area));
        int minX = right, maxX = left - 1, minY = bottom, maxY = top - 1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (!pixelsDiffer(a, b, x, y, slack))
                    continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        return {static_cast<double>(std::max(0, maxX - minX + 1)), static_cast<double>(std::max(0, maxY - minY + 1))};
    }

    LMRef<SDLDisplay> window_;
    HelloWorld* layer_ = nullptr;
};

TEST_P(DeviceLayoutWindowTest, ScreensAndControlsFitTheWindowAndKeepTheirSize)
{
    const DeviceCase& device = GetParam();
    launchProgram(device.name);
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_EQ(windowBounds().size, device.screen);
    View* container = delegate_->rootView();
    const Rect containerOnScreen = onScreen(*container);
    EXPECT_TRUE(contains(containerOnScreen, device.container) && contains(device.container, containerOnScreen))
        << describe(containerOnScreen);

    // The canvas: the GL view fills the container, the scene is as big as both, the paper covers it.
    const Size canvas = layer_->size();
    EXPECT_EQ(delegate_->glLayerView()->frame(), (Rect{{0, 0}, canvas}));
    EXPECT_EQ(container->bounds().size, canvas);
    EXPECT_EQ(director()->winSize(), canvas);
    const Rect paper = layer_->paperSprite()->boundingBox();
    EXPECT_TRUE(contains(paper, {{0, 0}, canvas})) << "paper " << describe(paper) << " on a canvas of " << canvas.width << " x "
                                                   << canvas.height;
    EXPECT_EQ(layer_->paperIplImage().cols, canvas.width);
    EXPECT_EQ(layer_->paperIplImage().rows, canvas.height);
    EXPECT_EQ(litOutsideContainer(screenshot("launch")), 0) << "something shows outside the container";
    // The cog at its size from the start; a pixel more or less for the picture's soft edge.
    const double cogDisc = kCogDiscOnScene * device.buttonScale * window_->magnification();
    const auto expectCogAtItsSize = [cogDisc](Size drawn) {
        EXPECT_NEAR(drawn.width, cogDisc, 1.5) << "cog drawn " << drawn.width << " x " << drawn.height;
        EXPECT_NEAR(drawn.height, cogDisc, 1.5) << "cog drawn " << drawn.width << " x " << drawn.height;
    };
    const Size cogAtStart = drawnSize("cog");
    expectCogAtItsSize(cogAtStart);

    // Every control inside the window, inside the container and taking a click. While the help
    // overlay is up the scene's buttons do nothing, so one round presses them all.
    // The counters outlive the loop: the buttons keep the counting actions.
    std::map<std::string, int> clicks;
    delegate_->setHelpOnDisplay(true);
    for (const char* name : kControls) {
        SCOPED_TRACE(name);
        auto* button = dynamic_cast<Button*>(layer_->buttonWrapper(name)->uiItem());
        ASSERT_NE(button, nullptr);
        const Rect frame = onScreen(*button);
        EXPECT_TRUE(contains(windowBounds(), frame)) << describe(frame);
        EXPECT_TRUE(contains(containerOnScreen, frame)) << describe(frame);
        button->addAction([&clicks, name](Control*) { ++clicks[name]; }, kControlEventTouchUpInside);
        click(centreOf(frame));
        settle();
        EXPECT_EQ(clicks[name], 1);
    }
    delegate_->setHelpOnDisplay(false);

    // The chooser: clicked in, it covers the container; a thumbnail's click takes it out of sight.
    View* chooser = layer_->paperViewController()->view();
    EXPECT_FALSE(overlaps(onScreen(*chooser), containerOnScreen)) << describe(onScreen(*chooser));
    click(centreOf(onScreen(*layer_->buttonWrapper("paper")->uiItem())));
    settle();
    ASSERT_EQ(layer_->paperChooserState(), HelloWorld::PaperChooserState::Shown);
    EXPECT_TRUE(contains(onScreen(*chooser), containerOnScreen)) << describe(onScreen(*chooser));
    runFor(1.5);  // the grid's first-open scroll to the top
    screenshot("chooser");
    click(centreOf(onScreen(*layer_->paperViewController()->thumbnail(1))));
    settle();
    EXPECT_EQ(layer_->paperChooserState(), HelloWorld::PaperChooserState::Hidden);
    EXPECT_FALSE(overlaps(onScreen(*chooser), containerOnScreen)) << describe(onScreen(*chooser));
    EXPECT_TRUE(contains(layer_->paperSprite()->boundingBox(), {{0, 0}, canvas}));
    EXPECT_EQ(litOutsideContainer(screenshot("closed")), 0) << "something shows outside the container";

    // Paint mode, after the chooser left unused textures behind for the palette's pictures: the
    // palette's buttons lie inside the window, and a button's box shows nothing of it beyond
    // the picture (its edges look the same with the buttons hidden).
    layer_->paintButton();
    settle();
    ASSERT_EQ(layer_->currentMode(), 1);
    PaintViewController* palette = layer_->paintViewController();
    std::vector<Button*> buttons = {palette->bucketButton(1), palette->bucketButton(2), palette->bucketButton(3),
                                    palette->button4(), palette->button5()};
    for (Button* button : buttons) {
        const Rect frame = onScreen(*button);
        EXPECT_TRUE(contains(windowBounds(), frame) && contains(containerOnScreen, frame)) << describe(frame);
    }
    buttons.push_back(delegate_->paintExitButton());
    buttons.push_back(delegate_->undoButton());
    const FrameImage paintMode = screenshot("paint");
    for (Button* button : buttons)
        button->setHidden(true);
    const FrameImage bare = screenshot("paint-bare");
    for (Button* button : buttons) {
        button->setHidden(false);
        EXPECT_EQ(edgePixelsThatDiffer(paintMode, bare, onScreen(*button)), 0) << describe(onScreen(*button));
    }

    // The selected bucket clicked opens its colour picker; then a click just inside the top of
    // the way out as the window shows it (the tablet's container reaches past the window's top).
    click(centreOf(onScreen(*palette->bucketButton(1))));
    settle();
    ASSERT_FALSE(layer_->colorPickerViewHidden());
    Button* exit = delegate_->paintExitButton();
    const Rect exitFrame = onScreen(*exit);
    const Point exitTop{RectGetMidX(exitFrame), std::max(exitFrame.origin.y, 0.0) + 4};
    View* picker = layer_->colorPickerView()->uiItem();
    View* hit = delegate_->window()->hitTest(exitTop);
    if (device.exitShowsAbovePicker)
        EXPECT_EQ(hit, exit) << describe(onScreen(*picker));
    else
        EXPECT_TRUE(hit && hit->isDescendantOfView(picker)) << describe(onScreen(*picker));
    click(exitTop);
    settle();
    EXPECT_TRUE(layer_->colorPickerViewHidden());
    EXPECT_EQ(layer_->currentMode(), device.exitShowsAbovePicker ? 0 : 1)
        << "left by the way out, or kept by the picker's close bar";
    if (layer_->currentMode() == 1) {
        layer_->paintButton();
        settle();
    }
    ASSERT_EQ(layer_->currentMode(), 0);
    // As big as at the start, give or take the pixel a moved edge may cross.
    const Size cogAfterPaint = drawnSize("cog");
    expectCogAtItsSize(cogAfterPaint);
    EXPECT_NEAR(cogAfterPaint.width, cogAtStart.width, 1);
    EXPECT_NEAR(cogAfterPaint.height, cogAtStart.height, 1);

    // The about screen covers what the container covers (the tablet's, the whole window).
    layer_->showInfoView();
    settle();
    const Rect about = onScreen(*layer_->aboutController()->view());
    EXPECT_TRUE(contains(about, containerOnScreen) || contains(about, windowBounds())) << describe(about);
    screenshot("about");
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceClass, DeviceLayoutWindowTest, testing::ValuesIn(kDevices),
                         [](const testing::TestParamInfo<DeviceCase>& param) { return std::string(param.param.name); });

} // namespace
