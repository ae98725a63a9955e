#include "XServer.h"

#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/GLLayerView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/PresentationRegistry.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

// The leak checker is off for this whole program (see SDLDisplayTest).

namespace {

using Pixel = FrameImage::Pixel;

constexpr int kScale = 2;
constexpr Size kCanvas{160, 240};
const Pixel kRed{220, 0, 0, 255};
const Pixel kBlue{0, 0, 200, 255};
const Pixel kWhite{255, 255, 255, 255};

int pushEvent(SDL_Event& event)
{
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    return push ? push(&event) : -1;
}

// Mouse events at canvas points, as the window's pixels see them.
void pushMouse(Uint32 type, Point at)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<int>(at.x * kScale);
        event.motion.y = static_cast<int>(at.y * kScale);
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = static_cast<int>(at.x * kScale);
        event.button.y = static_cast<int>(at.y * kScale);
    }
    ASSERT_EQ(pushEvent(event), 1);
}

void click(Point at)
{
    pushMouse(SDL_MOUSEBUTTONDOWN, at);
    pushMouse(SDL_MOUSEBUTTONUP, at);
}

FrameImage solidFrame(int width, int height, Pixel colour)
{
    FrameImage frame;
    frame.resize(width, height);
    std::fill(frame.pixels.begin(), frame.pixels.end(), colour);
    return frame;
}

// A screenshot pixel at canvas point (x, y) counted from the top-left, as the views count.
Pixel at(const FrameImage& shot, double x, double y)
{
    return shot.pixel(static_cast<int>(x * kScale), shot.height - 1 - static_cast<int>(y * kScale));
}

class Recorder final : public AlertViewDelegate, public ScrollViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView&, int64_t index) override { clicked.push_back(index); }
    View* viewForZoomingInScrollView(ScrollView&) override { return zoomed; }

    std::vector<int64_t> clicked;
    View* zoomed = nullptr;
};

// A window with the GL view's layer in the top half, a button and a slider below it.
class WindowViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("views", kCanvas, kScale);
        if (!display_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        PresentationRegistry::shared().clear();
        window_ = Window::windowWithFrame({PointZero, kCanvas});
        window_->setBackgroundColor(Color::white());
        layer_ = EAGLLayer::create();
        layer_->setBounds(RectMake(0, 0, 120, 80));
        layer_->setDisplay(display_);
        glView_ = GLLayerView::viewWithLayer(layer_.get());
        window_->addSubview(glView_.get());
        button_ = Button::buttonWithType(ButtonType::Custom);
        button_->setFrame(RectMake(10, 90, 50, 30));
        button_->setBackgroundColor(ColorMake(0, 0, 200.0 / 255));
        button_->setTitle("Go", kControlStateNormal);
        button_->addAction([this](Control*) { ++taps_; }, kControlEventTouchUpInside);
        window_->addSubview(button_.get());
        slider_ = Slider::sliderWithFrame(RectMake(10, 125, 100, 30));
        slider_->addAction([this](Control*) { ++changes_; }, kControlEventValueChanged);
        window_->addSubview(slider_.get());
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        display_->setRootWindow(window_.get());
        display_->presentFrame(solidFrame(120, 80, kRed));
    }

    void TearDown() override { PresentationRegistry::shared().clear(); }

    // Puts the GL view in a scroll view that zooms it up to 4 times, at the back of the window,
    // with `recorder` as its delegate.
    LMRef<ScrollView> zoomingScrollView(Recorder& recorder)
    {
        LMRef<ScrollView> scroll = ScrollView::scrollViewWithFrame({PointZero, {120, 80}});
        glView_->removeFromSuperview();
        scroll->addSubview(glView_.get());
        recorder.zoomed = glView_.get();
        scroll->setDelegate(&recorder);
        scroll->setMaximumZoomScale(4);
        window_->insertSubviewAtIndex(scroll.get(), 0);
        return scroll;
    }

    // A navigation controller filling the window that shows a second screen, whose bar holds
    // "Close" on the left and "Hide" on the right; each adds its title to pressed_ when run.
    struct BarScreens {
        LMRef<NavigationController> navigation;
        LMRef<ViewController> second;
    };
    BarScreens showBarItems()
    {
        LMRef<ViewController> first = ViewController::viewController();
        BarScreens screens{NavigationController::navigationControllerWithRootViewController(first.get()),
                           ViewController::viewController()};
        window_->setRootViewController(screens.navigation.get());
        screens.navigation->view()->setFrame({PointZero, kCanvas});  // the bar's right end inside the window
        screens.second->setTitle("Second");
        screens.navigation->pushViewController(screens.second.get(), false);
        const auto item = [this](const std::string& title) {
            return BarButtonItem::itemWithTitle(title, BarButtonItemStyle::Plain,
                                                [this, title](BarButtonItem*) { pressed_.push_back(title); });
        };
        screens.second->navigationItem().leftBarButtonItem = item("Close");
        screens.second->navigationItem().rightBarButtonItem = item("Hide");
        display_->update();
        return screens;
    }

    LMRef<SDLDisplay> display_;
    LMRef<Window> window_;
    LMRef<EAGLLayer> layer_;
    LMRef<GLLayerView> glView_;
    LMRef<Button> button_;
    LMRef<Slider> slider_;
    int taps_ = 0;
    int changes_ = 0;
    std::vector<std::string> pressed_;
};

TEST_F(WindowViewsTest, DrawsTheLayerFrameAndTheViewsAroundIt)
{
    const FrameImage shot = display_->screenshot();
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 480);
    EXPECT_EQ(at(shot, 5, 5), kRed) << "the GL view's frame";
    EXPECT_EQ(at(shot, 115, 75), kRed);
    EXPECT_EQ(at(shot, 5, 85), kWhite) << "the window's background";
    EXPECT_EQ(at(shot, 12, 92), kBlue) << "the button's background";
    EXPECT_EQ(at(shot, 58, 118), kBlue);
    // Slider at value 0: the thumb (white disc) on the left, the grey track to its right.
    EXPECT_EQ(at(shot, 24, 140), kWhite);
    const Pixel track = at(shot, 100, 140);
    EXPECT_EQ(track.r, 199);
    EXPECT_EQ(track.b, 204);
    // The button's title is drawn in white over the blue.
    int whiteInTitle = 0;
    for (double x = 25; x < 45; x += 0.5)
        whiteInTitle += at(shot, x, 105).r > 128 ? 1 : 0;
    EXPECT_GT(whiteInTitle, 0);
    if (const char* path = std::getenv("GRAFONA_SCREENSHOT")) {
        EXPECT_TRUE(shot.writePNG(path));
    }
}

TEST_F(WindowViewsTest, AButtonsBackgroundImageFillsItUnderItsTitle)
{
    const Pixel green{0, 160, 0, 255};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.insert(bytes.end(), {green.r, green.g, green.b, 255});
    button_->setBackgroundImage(Image::imageWithPixels(2, 2, 8, 32, 8, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                       std::move(bytes)).get(),
                                kControlStateNormal);
    display_->update();
    const FrameImage shot = display_->screenshot();
    EXPECT_EQ(at(shot, 12, 92), green) << "stretched over the whole button";
    EXPECT_EQ(at(shot, 58, 118), green);
    int whiteInTitle = 0;
    for (double x = 25; x < 45; x += 0.5)
        whiteInTitle += at(shot, x, 105).r > 128 ? 1 : 0;
    EXPECT_GT(whiteInTitle, 0) << "the title over it";
}

LMRef<Image> solidImage(int side, Pixel colour)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < side * side; ++i)
        bytes.insert(bytes.end(), {colour.r, colour.g, colour.b, 255});
    return Image::imageWithPixels(side, side, 8, 32, static_cast<size_t>(side) * 4, ColorModel::RGB,
                                  kImageAlphaNoneSkipLast, std::move(bytes));
}

// As a scrolled grid's thumbnails come and go: a picture goes into the storage of one let go.
TEST_F(WindowViewsTest, APictureTakesTheTextureStorageOfOneLetGo)
{
    const Pixel green{0, 160, 0, 255}, yellow{200, 200, 0, 255};
    const auto show = [&](const LMRef<Image>& image) {
        button_->setBackgroundImage(image.get(), kControlStateNormal);
        display_->update();
    };
    show(solidImage(4, green));
    show(solidImage(4, kRed));
    const size_t made = display_->imageStorageAllocations();
    for (const Pixel& colour : {green, yellow, kRed, kWhite}) {
        show(solidImage(4, colour));
        EXPECT_EQ(display_->imageStorageAllocations(), made);
        EXPECT_EQ(at(display_->screenshot(), 30, 92), colour) << "the new picture, not the old one";
    }

    show(solidImage(40, green));
    EXPECT_EQ(display_->imageStorageAllocations(), made + 1) << "too large for the storage let go";
    EXPECT_EQ(at(display_->screenshot(), 30, 92), green);

    // No more is kept than is in use.
    show(nullptr);
    show(solidImage(40, yellow));
    EXPECT_EQ(display_->imageStorageAllocations(), made + 2);
}

TEST_F(WindowViewsTest, AnInfoButtonShowsItsSymbol)
{
    LMRef<Button> info = Button::buttonWithType(ButtonType::InfoDark);
    info->setCenter({130, 110});
    window_->addSubview(info.get());
    display_->update();
    const FrameImage shot = display_->screenshot();
    EXPECT_EQ(at(shot, 123, 110), (Pixel{51, 51, 56, 255})) << "the disc, left of the sign";
    int lightInSign = 0;
    for (double y = 102; y < 118; y += 0.5)
        lightInSign += at(shot, 130, y).r > 128 ? 1 : 0;
    EXPECT_GT(lightInSign, 0) << "the white i";
}

TEST_F(WindowViewsTest, ClicksAndDragsReachTheControls)
{
    click({35, 105});
    display_->pumpEvents();
    EXPECT_EQ(taps_, 1);

    // The thumb starts at x 10..38; 72 points of travel hold the whole range.
    pushMouse(SDL_MOUSEBUTTONDOWN, {24, 140});
    pushMouse(SDL_MOUSEMOTION, {42, 140});
    pushMouse(SDL_MOUSEMOTION, {60, 140});
    pushMouse(SDL_MOUSEBUTTONUP, {60, 140});
    display_->pumpEvents();
    EXPECT_FLOAT_EQ(slider_->value(), 0.5f);
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(taps_, 1);

    display_->update();
    const FrameImage shot = display_->screenshot();
    EXPECT_EQ(at(shot, 60, 140), kWhite) << "the thumb moved with the value";
    EXPECT_EQ(at(shot, 30, 140).b, 255) << "blue track left of the thumb";
}

TEST_F(WindowViewsTest, TouchesOnTheGLViewGoToTheEngineInItsPoints)
{
    std::vector<PointerEvent> events;
    display_->setPointerListener([&](const PointerEvent& e) { events.push_back(e); });
    click({30, 20});
    click({35, 105});  // the button's: not the engine's
    display_->pumpEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, PointerEvent::Phase::Began);
    EXPECT_EQ(events[0].location, PointMake(30, 20));
    EXPECT_EQ(events[1].phase, PointerEvent::Phase::Ended);
    EXPECT_EQ(taps_, 1);
}

TEST_F(WindowViewsTest, AnAlertIsAModalPanelAnsweredByClick)
{
    Recorder recorder;
    LMRef<AlertView> alert = AlertView::alertView("Saved", "Done.", &recorder, "OK", {"Share"});
    alert->show();
    display_->update();
    const QuestionPanel& panel = display_->questionPanel();
    ASSERT_TRUE(panel.isShown());
    ASSERT_EQ(panel.buttons().size(), 2u);
    const Rect share = panel.buttons()[1].frame;

    const FrameImage shot = display_->screenshot();
    EXPECT_LT(at(shot, 5, 5).r, 150) << "the screen behind is dimmed";
    EXPECT_GT(at(shot, share.origin.x + 3, share.origin.y + 3).r, 240) << "the panel is light";

    click({12, 100});  // beside the panel, on the button: the button gets nothing
    click({RectGetMidX(share), RectGetMidY(share)});
    display_->pumpEvents();
    EXPECT_EQ(taps_, 0);
    EXPECT_EQ(recorder.clicked, std::vector<int64_t>{1});
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
    display_->update();
    EXPECT_FALSE(display_->questionPanel().isShown());
    EXPECT_EQ(at(display_->screenshot(), 5, 5), kRed);
}

TEST_F(WindowViewsTest, AQuestionsTextChangedWhileShownIsLaidOutAndDrawnAgain)
{
    LMRef<AlertView> alert = AlertView::alertView("Saving", "Wait.", nullptr, "Stop", {});
    alert->show();
    display_->update();
    const QuestionPanel& panel = display_->questionPanel();
    const double shortHeight = panel.frame().size.height;
    const uint64_t presents = display_->presentCount();

    alert->setMessage("Still saving: the picture is large and this takes a little longer than usual.");
    alert->setTitle("Saving the picture");
    display_->update();
    EXPECT_EQ(panel.message(), alert->message());
    EXPECT_EQ(panel.title(), "Saving the picture");
    EXPECT_GT(panel.frame().size.height, shortHeight) << "the longer message wraps";
    EXPECT_EQ(display_->presentCount(), presents + 1);
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(WindowViewsTest, TheNavigationBarsBackButtonGoesBackAScreen)
{
    LMRef<ViewController> first = ViewController::viewController();
    first->setTitle("First");
    LMRef<NavigationController> navigation = NavigationController::navigationControllerWithRootViewController(first.get());
    window_->setRootViewController(navigation.get());
    LMRef<ViewController> second = ViewController::viewController();
    second->setTitle("Second");
    navigation->pushViewController(second.get(), false);
    display_->update();
    FrameImage shot = display_->screenshot();
    int blueInBack = 0;
    for (double x = 8; x < 60; x += 0.5)
        blueInBack += at(shot, x, 22).b > 200 && at(shot, x, 22).r < 150 ? 1 : 0;
    EXPECT_GT(blueInBack, 0) << "the back button names the first screen in the tint";

    pushMouse(SDL_MOUSEBUTTONDOWN, {20, 22});
    pushMouse(SDL_MOUSEBUTTONUP, {100, 22});  // released away from it: stays
    display_->update();
    EXPECT_EQ(navigation->topViewController(), second.get());

    click({20, 22});
    display_->update();
    EXPECT_EQ(navigation->topViewController(), first.get());
    display_->update();
    click({20, 22});  // at the root there is no back button
    display_->update();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// Bar button items show at the bar's ends in the tint (grey when disabled) and run on a click;
// a left item takes the back button's place.
TEST_F(WindowViewsTest, TheNavigationBarsItemsShowAndRunOnAClick)
{
    const auto [navigation, second] = showBarItems();
    const auto tintedAt = [&](double from, double to) {
        const FrameImage shot = display_->screenshot();
        int tinted = 0;
        for (double x = from; x < to; x += 0.5)
            tinted += at(shot, x, 22).b > 200 && at(shot, x, 22).r < 150 ? 1 : 0;
        return tinted;
    };
    EXPECT_GT(tintedAt(8, 60), 0) << "the left item";
    EXPECT_GT(tintedAt(110, 152), 0) << "the right item";

    click({20, 22});
    display_->update();
    click({145, 22});
    display_->update();
    EXPECT_EQ(pressed_, (std::vector<std::string>{"Close", "Hide"}));
    EXPECT_EQ(navigation->topViewController(), second.get()) << "the left item is not the back button";

    second->navigationItem().rightBarButtonItem->setEnabled(false);
    display_->update();
    EXPECT_EQ(tintedAt(110, 152), 0) << "greyed";
    click({145, 22});
    display_->update();
    EXPECT_EQ(pressed_.size(), 2u);
}

// An alert that comes up while a press or gesture of the window's own is under way ends it: the
// lift after the answer does not run a bar button, and the next click is not taken for it.
TEST_F(WindowViewsTest, AQuestionLetsGoOfABarButtonHeldWhenItCameUp)
{
    const BarScreens screens = showBarItems();

    pushMouse(SDL_MOUSEBUTTONDOWN, {145, 22});
    display_->pumpEvents();
    AlertView::alertView("Warning", "", nullptr, "No")->show();
    pushMouse(SDL_MOUSEBUTTONUP, {145, 22});
    display_->pumpEvents();
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    click({20, 22});
    display_->update();
    EXPECT_EQ(pressed_, std::vector<std::string>{"Close"});
}

TEST_F(WindowViewsTest, AQuestionEndsTheWheelsPinchAndTheRightButtonsPan)
{
    std::vector<PointerEvent::Phase> engine;
    display_->setPointerListener([&](const PointerEvent& e) { engine.push_back(e.phase); });
    const auto wheel = [&](Point at) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = 1;
        event.wheel.mouseX = static_cast<int>(at.x * kScale);
        event.wheel.mouseY = static_cast<int>(at.y * kScale);
        ASSERT_EQ(pushEvent(event), 1);
        display_->pumpEvents();
    };
    using Phase = PointerEvent::Phase;
    wheel({30, 20});
    AlertView::alertView("Warning", "", nullptr, "No")->show();
    EXPECT_EQ(engine, (std::vector<Phase>{Phase::Began, Phase::Began, Phase::Moved, Phase::Cancelled, Phase::Cancelled}));
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    engine.clear();
    wheel({30, 20});
    EXPECT_EQ(engine, (std::vector<Phase>{Phase::Began, Phase::Began, Phase::Moved})) << "a new pinch";

    // The right button drags the zoomed canvas until the question comes up.
    Recorder recorder;
    LMRef<ScrollView> scroll = zoomingScrollView(recorder);
    scroll->setZoomScale(2);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 60 * kScale;
    press.button.y = 40 * kScale;
    ASSERT_EQ(pushEvent(press), 1);
    display_->pumpEvents();
    const Point offset = scroll->contentOffset();
    AlertView::alertView("Warning", "", nullptr, "No")->show();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40 * kScale;
    motion.motion.y = 20 * kScale;
    motion.motion.state = SDL_BUTTON_RMASK;
    ASSERT_EQ(pushEvent(motion), 1);
    display_->pumpEvents();
    EXPECT_EQ(scroll->contentOffset(), offset);
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
    scroll->setDelegate(nullptr);
}

TEST_F(WindowViewsTest, AnUnchangedScreenIsNotDrawnAgain)
{
    display_->update();
    const uint64_t presents = display_->presentCount();
    const size_t texts = display_->textRasterisations();
    display_->presentFrame(solidFrame(120, 80, kRed));
    display_->update();
    display_->update();
    EXPECT_EQ(display_->presentCount(), presents);
    EXPECT_EQ(display_->textRasterisations(), texts);

    display_->presentFrame(solidFrame(120, 80, kBlue));
    EXPECT_EQ(display_->presentCount(), presents + 1);
    button_->setTitle("Stop", kControlStateNormal);
    display_->update();
    EXPECT_EQ(display_->presentCount(), presents + 2);
    EXPECT_EQ(display_->textRasterisations(), texts + 1) << "only the changed title";
}

// A panel parked beyond the window's edge costs no text until it slides into view, and then
// shows its text as soon as any of it is inside; so does a label of a clipping panel, which is
// then passed over whole.
TEST_F(WindowViewsTest, TextBeyondTheWindowsEdgeIsDrawnOnlyOnceAnyOfItIsInView)
{
    for (const bool inClippingPanel : {false, true}) {
        SCOPED_TRACE(inClippingPanel ? "label in a clipping panel" : "label alone");
        display_->update();
        const size_t texts = display_->textRasterisations();
        LMRef<Label> label = Label::labelWithFrame(RectMake(inClippingPanel ? 0 : 10, 0, 140, 30));
        label->setText("WWWW");
        label->setTextColor(Color::black());
        LMRef<View> moved = label;
        if (inClippingPanel) {
            moved = View::viewWithFrame(RectMake(10, 0, 140, 30));
            moved->setClipsToBounds(true);
            moved->addSubview(label.get());
        }
        moved->setFrame(RectMake(10, kCanvas.height, 140, 30));
        window_->addSubview(moved.get());
        display_->update();
        EXPECT_EQ(display_->textRasterisations(), texts) << "below the bottom edge";

        moved->setFrame(RectMake(10, kCanvas.height - 20, 140, 30));
        display_->update();
        EXPECT_EQ(display_->textRasterisations(), texts + 1) << "partly in view";
        const FrameImage shot = display_->screenshot();
        int inked = 0;
        for (double y = kCanvas.height - 20; y < kCanvas.height; y += 0.5)
            for (double x = 10; x < 150; x += 0.5)
                inked += at(shot, x, y).r < 128;
        EXPECT_GT(inked, 0);
        moved->removeFromSuperview();
    }
}

// A frame of `size` pixels, red but for a blue block at frame pixels [x0, x1) x [y0, y1) with
// rows counted from the top.
FrameImage frameWithBlock(int width, int height, int x0, int y0, int x1, int y1)
{
    FrameImage frame = solidFrame(width, height, kRed);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            frame.pixels[static_cast<size_t>(height - 1 - y) * width + x] = kBlue;
    }
    return frame;
}

// When only some frame pixels change, only the part of the window that shows them is drawn
// again; the views over it must still cover it, and the rest must stay as it was.
TEST_F(WindowViewsTest, AFrameChangedInPlacesRedrawsThoseUnderTheViewsOverThem)
{
    struct Case {
        const char* name;
        Size frameSize;         // pixels of the frame shown in the 120 x 80 point GL view
        AffineTransform glViewTransform;
        Point block;            // canvas point the block's top-left corner should land on
        double blockPoints;     // side of the block in canvas points
    };
    const Case cases[] = {
        {"a pixel per point", {120, 80}, AffineTransformIdentity, {100, 10}, 10},
        {"half-size frame", {60, 40}, AffineTransformIdentity, {100, 10}, 10},
        // Scaled by 0.5 about the view's centre (60, 40): point p shows at 30 + p / 2.
        {"shrunk GL view", {120, 80}, AffineTransformMakeScale(0.5, 0.5), {80, 25}, 5},
    };
    LMRef<View> cover = View::viewWithFrame(RectMake(0, 0, 160, 16));
    cover->setBackgroundColor(Color::white());
    window_->addSubview(cover.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glView_->setTransform(c.glViewTransform);
        cover->setFrame(RectMake(0, 0, c.block.x + c.blockPoints / 2, c.block.y + c.blockPoints / 2));
        const int w = static_cast<int>(c.frameSize.width), h = static_cast<int>(c.frameSize.height);
        const double texelsPerPoint = c.frameSize.width / 120;
        display_->presentFrame(solidFrame(w, h, kRed));
        display_->update();
        const uint64_t presents = display_->presentCount();

        // The block in frame pixels: the GL view's points (100, 10) to (110, 20).
        const int x0 = static_cast<int>(100 * texelsPerPoint), y0 = static_cast<int>(10 * texelsPerPoint);
        const int side = static_cast<int>(10 * texelsPerPoint);
        display_->presentFrame(frameWithBlock(w, h, x0, y0, x0 + side, y0 + side));
        EXPECT_EQ(display_->presentCount(), presents + 1);
        const double inner = c.blockPoints * 0.75, outside = c.blockPoints + 2;
        FrameImage shot = display_->screenshot();
        EXPECT_EQ(at(shot, c.block.x + inner, c.block.y + inner), kBlue) << "the changed pixels";
        EXPECT_EQ(at(shot, c.block.x + 1, c.block.y + 1), kWhite) << "the view over them";
        EXPECT_EQ(at(shot, c.block.x + inner, c.block.y + outside), kRed) << "beside them";
        EXPECT_EQ(at(shot, 5, 85), kWhite) << "the window's background";
        EXPECT_EQ(at(shot, 12, 92), kBlue) << "the button's background";

        display_->presentFrame(solidFrame(w, h, kRed));
        shot = display_->screenshot();
        EXPECT_EQ(at(shot, c.block.x + inner, c.block.y + inner), kRed) << "the block is gone again";
        EXPECT_EQ(at(shot, c.block.x + 1, c.block.y + 1), kWhite);
    }
}

// Frame pixels no view covers are copied into the window as they are; everything else is drawn.
// Either way the window must end up as a whole redraw would draw it: a copy beside a drawn
// change in the same rows, a change half under a view, and see-through pixels that blend with
// the window's background.
TEST_F(WindowViewsTest, FramePixelsCopiedAsTheyAreMatchAWholeRedraw)
{
    constexpr int kWidth = 160, kHeight = 80;  // the GL view in points
    glView_->setFrame(RectMake(0, 0, kWidth, kHeight));
    LMRef<View> cover = View::viewWithFrame(RectMake(120, 0, 40, 20));
    cover->setBackgroundColor(Color::white());
    window_->addSubview(cover.get());
    // Frames of one and of two pixels a point: each frame pixel then covers two window pixels
    // or one (never smoothed).
    for (const int texelsPerPoint : {1, 2}) {
        SCOPED_TRACE(texelsPerPoint);
        const int width = kWidth * texelsPerPoint, height = kHeight * texelsPerPoint;
        FrameImage frame = solidFrame(width, height, kRed);
        display_->presentFrame(frame);
        display_->update();
        // The frame pixels of points [x0, x1) x [y0, y1), rows counted from the top.
        const auto paint = [&](int x0, int y0, int x1, int y1, Pixel colour) {
            for (int y = y0 * texelsPerPoint; y < y1 * texelsPerPoint; ++y)
                std::fill_n(&frame.pixels[static_cast<size_t>(height - 1 - y) * width + x0 * texelsPerPoint],
                            (x1 - x0) * texelsPerPoint, colour);
            display_->presentFrame(frame);
        };
        paint(10, 10, 20, 20, kBlue);                  // nothing over it
        paint(110, 12, 130, 18, kBlue);                // the same rows, partly under the cover
        paint(40, 40, 50, 50, Pixel{110, 0, 0, 128});  // premultiplied half red
        const FrameImage changed = display_->screenshot();
        EXPECT_EQ(at(changed, 15, 15), kBlue);
        EXPECT_EQ(at(changed, 115, 15), kBlue);
        EXPECT_EQ(at(changed, 125, 15), kWhite) << "the cover";
        const Pixel blended = at(changed, 45, 45);  // 110 + 255 * 127 / 255 over white
        EXPECT_NEAR(blended.r, 237, 1);
        EXPECT_NEAR(blended.g, 127, 1);

        // Any change to the tree draws the whole window again.
        window_->setBackgroundColor(Color::black());
        display_->update();
        window_->setBackgroundColor(Color::white());
        display_->update();
        const FrameImage whole = display_->screenshot();
        ASSERT_EQ(changed.pixels.size(), whole.pixels.size());
        const auto differing = std::inner_product(changed.pixels.begin(), changed.pixels.end(), whole.pixels.begin(),
                                                  size_t{0}, std::plus<>(), std::not_equal_to<>());
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(WindowViewsTest, TheWheelZoomsTheScrollViewUnderTheMouse)
{
    Recorder recorder;
    LMRef<ScrollView> scroll = zoomingScrollView(recorder);

    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 2;
    event.wheel.mouseX = 20 * kScale;
    event.wheel.mouseY = 20 * kScale;
    ASSERT_EQ(pushEvent(event), 1);
    display_->pumpEvents();
    EXPECT_NEAR(scroll->zoomScale(), 1.21, 1e-9);

    // Zoomed, the frame still fills the scroll view, clipped to it.
    const FrameImage shot = display_->screenshot();
    EXPECT_EQ(at(shot, 115, 75), kRed);
    EXPECT_EQ(at(shot, 115, 85), kWhite);
    scroll->setDelegate(nullptr);
}

TEST_F(WindowViewsTest, TheWheelScrollsAScrollViewWhoseContentIsTallerWithinItsEdges)
{
    LMRef<ScrollView> scroll = ScrollView::scrollViewWithFrame({PointZero, {120, 80}});
    scroll->setContentSize({120, 400});
    LMRef<View> content = View::viewWithFrame({PointZero, {120, 400}});
    scroll->addSubview(content.get());
    window_->addSubview(scroll.get());
    const auto turn = [&](int notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.mouseX = 60 * kScale;
        event.wheel.mouseY = 40 * kScale;
        ASSERT_EQ(pushEvent(event), 1);
        display_->pumpEvents();
    };
    // Down (away from the user) moves further into the content.
    const struct { int notches; double offset; } turns[] = {{-2, 80}, {1, 40}, {5, 0}, {-100, 320}};
    for (const auto& t : turns) {
        turn(t.notches);
        EXPECT_EQ(scroll->contentOffset(), (Point{0, t.offset})) << t.notches << " notches";
    }
    // With scrolling off (the sketch canvas's container) the wheel moves nothing.
    scroll->setScrollEnabled(false);
    turn(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 320}));
    scroll->removeFromSuperview();
}

TEST_F(WindowViewsTest, TheKeyboardTypesIntoTheFocusedField)
{
    LMRef<TextField> field = TextField::textFieldWithFrame(RectMake(70, 90, 45, 30));
    window_->addSubview(field.get());
    click({90, 105});
    display_->pumpEvents();
    ASSERT_TRUE(field->isEditing());

    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", "hé");
    ASSERT_EQ(pushEvent(event), 1);
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_BACKSPACE;
    ASSERT_EQ(pushEvent(event), 1);
    display_->pumpEvents();
    EXPECT_EQ(field->text(), "h");
    field->resignFirstResponder();
}

} // namespace
