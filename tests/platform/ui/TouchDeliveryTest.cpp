/*
 * Sends synthetic finger events through a window with the UiTest helpers and checks which views
 * hear each phase. RecordingView writes every touch it gets into the fixture's shared log, as
 * "name phase x,y" in its own coordinates. When passOn is set, it also hands each phase to View's
 * own handler. Other tests watch a GL host through its external touch handler, control actions
 * through recordEvents, and ScrollView offsets and scales through ZoomDelegate. ZoomAboutTest
 * builds a fixed 200 × 300 scroll view at (20, 40), so its zoom and pan numbers can be worked out
 * by hand.
 */
#include "UiTestFixture.h"

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/ViewController.h"

#include <string>
#include <vector>

namespace {

using Phase = PointerEvent::Phase;

// Records the phases it receives, and passes them on when told to.
class RecordingView : public View {
public:
    // The setup lambda stores a pointer to log, so the vector must outlive the view. The name is
    // moved in before initWithFrame runs, and the lambda returns what initWithFrame returns.
    static LMRef<RecordingView> make(const Rect& frame, std::vector<std::string>& log, std::string name)
    {
        return lmInit(new RecordingView, [&](RecordingView& v) {
            v.log_ = &log;
            v.name_ = std::move(name);
            return v.initWithFrame(frame);
        });
    }
    void touchesBegan(const ViewTouchSet& t) override { note("began", t); }
    void touchesMoved(const ViewTouchSet& t) override { note("moved", t); }
    void touchesEnded(const ViewTouchSet& t) override { note("ended", t); }
    void touchesCancelled(const ViewTouchSet& t) override { note("cancelled", t); }
    // When true, each phase is passed to View's base handler after it is logged. The
    // responder-chain test relies on this to carry a touch from child up to root.
    bool passOn = false;

private:
    // Writes one line per touch, with its location taken in this view's coordinates and cut to
    // whole numbers by the int casts.
    void note(const char* phase, const ViewTouchSet& touches)
    {
        for (const ViewTouch* touch : touches) {
            const Point p = touch->locationInView(this);
            log_->push_back(name_ + " " + phase + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        if (!passOn)
            return;
        const std::string p(phase);
        // The phase name picks the base handler that gets the same touch set. Any name other than
        // began, moved or ended falls through to cancelled.
        p == "began" ? View::touchesBegan(touches) : p == "moved" ? View::touchesMoved(touches)
                     : p == "ended" ? View::touchesEnded(touches) : View::touchesCancelled(touches);
    }
    // Points into the fixture's log and does not own it.
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Each test gets a fresh 320 × 480 key window, plus one log that every RecordingView in the test
// writes into.
class TouchDeliveryTest : public UiTest {
protected:
    LMRef<Window> window = makeWindow();
    std::vector<std::string> log;
};

TEST_F(TouchDeliveryTest, AFingerStaysWithTheViewItLandedOn)
{
    LMRef<RecordingView> left = RecordingView::make(RectMake(0, 0, 160, 480), log, "left");
    LMRef<RecordingView> right = RecordingView::make(RectMake(160, 0, 160, 480), log, "right");
    window->addSubview(left.get());
    window->addSubview(right.get());
    // The finger lands at x 100, inside left (0 to 160), then moves to x 200, inside right's
    // frame. Every phase still goes to left, and since left's origin is 0 the coordinates are
    // unchanged.
    drag(*window, {100, 10}, {{200, 10}});
    EXPECT_EQ(log, (std::vector<std::string>{"left began 100,10", "left moved 200,10", "left ended 200,10"}));
    // Once the finger lifts, the window tracks no touches.
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(TouchDeliveryTest, ASecondFingerNeedsMultipleTouch)
{
    LMRef<RecordingView> view = RecordingView::make(RectMake(0, 0, 320, 480), log, "v");
    window->addSubview(view.get());
    finger(*window, Phase::Began, {10, 10}, 1);
    // Finger 2 lands on the same view, which does not accept multiple touches yet. Neither its
    // began nor its ended is logged.
    finger(*window, Phase::Began, {20, 20}, 2);
    finger(*window, Phase::Ended, {20, 20}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"v began 10,10"}));
    view->setMultipleTouchEnabled(true);
    // Once multiple touch is enabled, a new id (3) is delivered while finger 1 is still down.
    finger(*window, Phase::Began, {30, 30}, 3);
    EXPECT_EQ(log.back(), "v began 30,30");
}

TEST_F(TouchDeliveryTest, UnhandledTouchesClimbTheResponderChainThroughTheController)
{
    LMRef<ViewController> controller = ViewController::viewController();
    LMRef<RecordingView> root = RecordingView::make(RectMake(0, 0, 320, 480), log, "root");
    LMRef<RecordingView> child = RecordingView::make(RectMake(10, 10, 50, 50), log, "child");
    controller->setView(root.get());
    root->addSubview(child.get());
    window->addSubview(root.get());
    child->passOn = true;
    // The chain runs child, then root, then the controller whose view root is, then the window.
    EXPECT_EQ(child->nextResponder(), root.get());
    EXPECT_EQ(root->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    tap(*window, {20, 20});
    // The tap at (20, 20) shows as (10, 10) in child, whose origin is (10, 10). Each phase reaches
    // root right after child because child passes it on. Root does not pass it on, so nothing goes
    // further.
    EXPECT_EQ(log, (std::vector<std::string>{"child began 10,10", "root began 20,20", "child ended 10,10",
                                             "root ended 20,20"}));
}

TEST_F(TouchDeliveryTest, TouchesOnTheGLHostGoToItsHandlerInItsCoordinates)
{
    // The host's origin is at y 40, so window points reach the handler with 40 taken off y.
    LMRef<View> host = View::viewWithFrame(RectMake(0, 40, 320, 440));
    std::vector<std::pair<Phase, Point>> received;
    host->setExternalTouchHandler([&](const PointerEvent& e) { received.emplace_back(e.phase, e.location); });
    window->addSubview(host.get());
    // Fingers on the host always reach the handler (the engine decides about multiple touches).
    finger(*window, Phase::Began, {10, 50}, 1);
    // Finger 2 reaches the handler even though the host never enabled multiple touch.
    finger(*window, Phase::Began, {20, 60}, 2);
    finger(*window, Phase::Moved, {15, 55}, 1);
    finger(*window, Phase::Ended, {15, 55}, 1);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].second, PointMake(10, 10));
    EXPECT_EQ(received[1].second, PointMake(20, 20));
    // Finger 1's lift at window point (15, 55) becomes (15, 55 - 40) = (15, 15).
    EXPECT_EQ(received[3], std::make_pair(Phase::Ended, PointMake(15, 15)));
}

TEST_F(TouchDeliveryTest, AProgressOverlayKeepsTouchesFromTheGLView)
{
    LMRef<View> host = View::viewWithFrame(RectMake(0, 0, 320, 480));
    int handled = 0;
    host->setExternalTouchHandler([&](const PointerEvent&) { ++handled; });
    window->addSubview(host.get());
    ProgressOverlay* overlay = ProgressOverlay::showOverlayAddedTo(host.get(), false);
    overlay->setLabelText("Saving");
    overlay->setAlpha(0.8);
    // Even when sent behind the host's other subviews and made partly transparent, the overlay
    // still keeps the tap from the handler.
    host->sendSubviewToBack(overlay);
    tap(*window, {100, 100});
    EXPECT_EQ(handled, 0);
    // Hiding returns true when an overlay was removed and false when there is none left, as the
    // second call shows.
    EXPECT_TRUE(ProgressOverlay::hideOverlayForView(host.get(), false));
    EXPECT_TRUE(host->subviews().empty());
    EXPECT_FALSE(ProgressOverlay::hideOverlayForView(host.get(), false));
    tap(*window, {100, 100});
    // The second tap delivers its began and its ended, so the handler runs twice.
    EXPECT_EQ(handled, 2);
}

// Offers zoomed as the view to zoom, which is nullptr until a test sets it. Records every offset
// reported on scroll, and keeps the scale from the last end of zooming.
class ZoomDelegate final : public ScrollViewDelegate {
public:
    View* viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
    void scrollViewDidScroll(ScrollView& s) override { offsets.push_back(s.contentOffset()); }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override { endedAt = scale; }
    View* zoomed = nullptr;
    std::vector<Point> offsets;
    double endedAt = 0;
};

TEST_F(TouchDeliveryTest, ScrollViewTakesADragOverFromItsContent)
{
    LMRef<ScrollView> pager = ScrollView::scrollViewWithFrame(RectMake(0, 0, 320, 240));
    // A content width of 1280 gives four 320-point pages.
    pager->setContentSize({1280, 240});
    pager->setPagingEnabled(true);
    ZoomDelegate delegate;
    pager->setDelegate(&delegate);
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(RectMake(0, 0, 320, 240));
    std::vector<std::string> events;
    button->addAction([&](Control*) { events.push_back("up-in"); }, kControlEventTouchUpInside);
    button->addAction([&](Control*) { events.push_back("cancel"); }, kControlEventTouchCancel);
    pager->addSubview(button.get());
    window->addSubview(pager.get());

    tap(*window, {200, 100});  // a tap still reaches the button
    EXPECT_EQ(events, std::vector<std::string>{"up-in"});
    events.clear();
    // 5 points is no drag; past 10 the scroll view takes over, then follows the finger.
    drag(*window, {200, 100}, {{195, 100}, {185, 100}, {15, 100}});
    // When the scroll view takes over, the button is sent cancel instead of up-in.
    EXPECT_EQ(events, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(pager->isDragging());
    // 170 points left from where the drag began: more than half a page, so it settles on page 1.
    EXPECT_EQ(delegate.offsets.front(), PointMake(170, 0));
    // The model offset jumps straight to page 1 (x 320), while the presented bounds slide there
    // over kAnimationDuration.
    EXPECT_EQ(pager->contentOffset(), PointMake(320, 0));
    EXPECT_EQ(pager->presentedBounds().origin, PointMake(170, 0));  // sliding there
    advance(ScrollView::kAnimationDuration);
    EXPECT_EQ(pager->presentedBounds().origin, PointMake(320, 0));

    pager->setScrollEnabled(false);
    drag(*window, {200, 100}, {{50, 100}});
    // With scrolling disabled, a 150-point drag leaves the offset where it was.
    EXPECT_EQ(pager->contentOffset(), PointMake(320, 0));
}

TEST_F(TouchDeliveryTest, ScrollViewZoomsItsViewWithinItsLimits)
{
    LMRef<ScrollView> scroll = ScrollView::scrollViewWithFrame(RectMake(0, 0, 320, 480));
    LMRef<View> content = View::viewWithFrame(RectMake(0, 0, 320, 480));
    content->setMultipleTouchEnabled(true);
    scroll->addSubview(content.get());
    window->addSubview(scroll.get());
    ZoomDelegate delegate;
    scroll->setDelegate(&delegate);

    scroll->setZoomScale(2);  // no zoom view yet: nothing happens
    EXPECT_EQ(scroll->zoomScale(), 1);
    delegate.zoomed = content.get();
    scroll->setMaximumZoomScale(3);
    scroll->setMinimumZoomScale(0.5);
    scroll->setZoomScale(0.5);
    // A scale of 0.5 halves the 320 × 480 content frame to 160 × 240, and the content size follows
    // it.
    EXPECT_EQ(content->frame(), RectMake(0, 0, 160, 240));
    EXPECT_EQ(scroll->contentSize(), SizeMake(160, 240));
    scroll->setZoomScale(10);
    // 10 is clamped to the maximum of 3.
    EXPECT_EQ(scroll->zoomScale(), 3);

    // Two fingers from 100 to 200 points apart double the scale they started with.
    scroll->setZoomScale(1);
    finger(*window, Phase::Began, {100, 200}, 1);
    finger(*window, Phase::Began, {200, 200}, 2);
    finger(*window, Phase::Moved, {250, 200}, 2);
    // The gap grows from 100 to 150 when finger 2 moves (scale 1.5), then to 200 when finger 1
    // moves (scale 2).
    finger(*window, Phase::Moved, {50, 200}, 1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    finger(*window, Phase::Ended, {50, 200}, 1);
    finger(*window, Phase::Ended, {250, 200}, 2);
    // The end of zooming is reported once both fingers are up, with the final scale.
    EXPECT_EQ(delegate.endedAt, 2);
    // With the limits closed (1 to 1) a pinch changes nothing.
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(1);
    scroll->setZoomScale(1);
    finger(*window, Phase::Began, {100, 200}, 1);
    finger(*window, Phase::Began, {200, 200}, 2);
    finger(*window, Phase::Moved, {300, 200}, 2);
    // The gap grows to 200 points, but a maximum of 1 keeps the scale at 1.
    EXPECT_EQ(scroll->zoomScale(), 1);
}

// What a control sent, in order.
void recordEvents(Control& control, std::vector<std::string>& events)
{
    // Gives each event a short name. One action per event pushes that name, so the list reads in
    // the order the control sent its events.
    const std::pair<ControlEvents, const char*> named[] = {
        {kControlEventTouchDown, "down"},         {kControlEventTouchDragInside, "drag"},
        {kControlEventTouchUpInside, "up-in"},    {kControlEventTouchUpOutside, "up-out"},
        {kControlEventTouchCancel, "cancel"},     {kControlEventValueChanged, "changed"}};
    for (const auto& entry : named) {
        const char* name = entry.second;
        // The name pointer is captured by value. events is captured by reference, so it must
        // outlive the control's actions.
        control.addAction([&events, name](Control*) { events.push_back(name); }, entry.first);
    }
}

TEST_F(TouchDeliveryTest, AQuestionComingOnScreenCancelsEveryTouchInProgressAndTheirLaterPhasesGoNowhere)
{
    // The button sits at the top (y 0 to 100), the pager in the middle (y 100 to 200) and the GL
    // host at the bottom (y 200 to 480). Each finger lands on a different one.
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(RectMake(0, 0, 160, 100));
    std::vector<std::string> events;
    recordEvents(*button, events);
    window->addSubview(button.get());
    LMRef<ScrollView> pager = ScrollView::scrollViewWithFrame(RectMake(0, 100, 320, 100));
    pager->setContentSize({1280, 100});
    window->addSubview(pager.get());
    LMRef<View> host = View::viewWithFrame(RectMake(0, 200, 320, 280));
    std::vector<std::pair<Phase, Point>> received;
    host->setExternalTouchHandler([&](const PointerEvent& e) { received.emplace_back(e.phase, e.location); });
    window->addSubview(host.get());

    finger(*window, Phase::Began, {50, 50}, 1);
    finger(*window, Phase::Moved, {60, 50}, 1);
    finger(*window, Phase::Began, {10, 250}, 2);
    finger(*window, Phase::Moved, {20, 250}, 2);
    finger(*window, Phase::Began, {200, 150}, 3);
    // Finger 3 moves 20 points on the pager, more than the 10 that start a drag, so the pager is
    // dragging when the alert shows.
    finger(*window, Phase::Moved, {180, 150}, 3);
    ASSERT_TRUE(pager->isDragging());

    AlertView::alertView("Warning", "", nullptr, "No")->show();
    // Showing the alert sends the button cancel after its down and drag.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTracking());
    ASSERT_EQ(received.size(), 3u);
    // The host's last sighting of finger 2 was (20, 250) in the window, which is (20, 250 - 200)
    // in the host.
    EXPECT_EQ(received[2], std::make_pair(Phase::Cancelled, PointMake(20, 50))) << "where the finger was";
    EXPECT_FALSE(pager->isDragging());
    EXPECT_EQ(window->activeTouchCount(), 0u);

    // The fingers lift after the answer: nobody hears of them.
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    finger(*window, Phase::Moved, {70, 50}, 1);
    finger(*window, Phase::Ended, {70, 50}, 1);
    finger(*window, Phase::Ended, {20, 250}, 2);
    // The button and the host hear nothing more.
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(received.size(), 3u);
    // The same id lands afresh.
    tap(*window, {40, 40}, 1);
    // Id 1 lands afresh on the button and gives a normal down and up-in.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag", "cancel", "down", "up-in"}));
}

TEST_F(TouchDeliveryTest, AQuestionAControlRaisesFromItsOwnDragCancelsTheTouchOnceTheDragIsHandled)
{
    LMRef<Slider> slider = Slider::sliderWithFrame(RectMake(0, 0, 200, 40));
    std::vector<std::string> events;
    recordEvents(*slider, events);
    LMRef<AlertView> warning = AlertView::alertView("Warning", "", nullptr, "No", {"Yes"});
    // The alert is shown from inside the slider's own value-changed action, in the middle of
    // handling the move.
    slider->addAction([&](Control*) { warning->show(); }, kControlEventValueChanged);
    window->addSubview(slider.get());

    finger(*window, Phase::Began, {14, 20});
    finger(*window, Phase::Moved, {50, 20});
    // The move that shows the alert still finishes its events, changed and then drag, before the
    // touch is cancelled.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "changed", "drag", "cancel"}));
    EXPECT_FALSE(slider->isTracking());
    const float value = slider->value();
    EXPECT_GT(value, 0);
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    finger(*window, Phase::Ended, {180, 20});
    // The lift at x 180 after the answer reaches no one, so the value stays where the move left
    // it.
    EXPECT_EQ(slider->value(), value) << "the lift after the answer moves no thumb";
    EXPECT_EQ(events.size(), 4u);
}

} // namespace

// A 200 x 300 scroll view at (20, 40) in the window with scrolling off, as the zoom container
// has it, zooming its whole content from 1 to 5.
class ZoomAboutTest : public TouchDeliveryTest {
protected:
    // Puts content inside the scroll view, turns scrolling off, allows zoom up to 5 and makes
    // content the view to zoom.
    void SetUp() override
    {
        content->setMultipleTouchEnabled(true);
        scroll->addSubview(content.get());
        scroll->setScrollEnabled(false);
        scroll->setMaximumZoomScale(5);
        delegate.zoomed = content.get();
        scroll->setDelegate(&delegate);
        window->addSubview(scroll.get());
    }

    // Zoom arithmetic yields doubles, so each coordinate is compared to within 1e-9.
    void expectNear(Point actual, Point expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
    }

    LMRef<ScrollView> scroll = ScrollView::scrollViewWithFrame(RectMake(20, 40, 200, 300));
    LMRef<View> content = View::viewWithFrame(RectMake(0, 0, 200, 300));
    ZoomDelegate delegate;
};

TEST_F(ZoomAboutTest, APinchZoomsAboutThePointBetweenTheFingersAndCarriesItAlong)
{
    // The content point (100, 100) starts between the fingers and stays between them.
    const Point anchor{100, 100};
    const struct { uint64_t finger; Point to; double zoom; Point offset; } moves[] = {
        {1, {20, 140}, 1.5, {75, 50}},    // 150 points apart, centred at (95, 140)
        {2, {220, 140}, 2, {100, 100}},   // 200 apart, centred at (120, 140)
        {1, {20, 100}, 0, {}},            // on the way: only the anchor is checked
        {2, {220, 100}, 2, {100, 140}},   // both 40 points up: the content follows
    };
    // The fingers are 100 apart at zoom 1. Their midpoint, (120, 140) in the window, is (100, 100)
    // in the scroll view at (20, 40), which is the anchor.
    finger(*window, Phase::Began, {70, 140}, 1);
    finger(*window, Phase::Began, {170, 140}, 2);
    Point fingers[2] = {{70, 140}, {170, 140}};
    // Worked for the first move: a 150-point gap gives zoom 1.5 and a midpoint of (95, 140), which
    // is (75, 100) in the scroll view. The anchor moves to (150, 150), so the offset is (150 - 75,
    // 150 - 100) = (75, 50).
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "finger " << m.finger << " to " << m.to.x << "," << m.to.y);
        finger(*window, Phase::Moved, m.to, m.finger);
        // Remembers where each finger is, so the expected midpoint can be worked out after every
        // move.
        fingers[m.finger - 1] = m.to;
        expectNear(content->convertPointToView(anchor, nullptr),
                   {(fingers[0].x + fingers[1].x) / 2, (fingers[0].y + fingers[1].y) / 2});
        // A step with zoom 0 checks only the anchor.
        if (m.zoom == 0)
            continue;
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), m.zoom);
        expectNear(scroll->contentOffset(), m.offset);
    }
    finger(*window, Phase::Ended, fingers[0], 1);
    finger(*window, Phase::Ended, fingers[1], 2);
    // The pinch ends at a 200-point gap, which is scale 2.
    EXPECT_EQ(delegate.endedAt, 2);
}

TEST_F(ZoomAboutTest, ZoomingAboutAPointKeepsItsContentUnderItWithinTheEdges)
{
    // Points in the scroll view's coordinates (the offset included).
    const struct { double zoom; Point about; Point offset; bool clamped; } steps[] = {
        {2, {50, 60}, {50, 60}, false},
        {4, {100, 150}, {150, 210}, false},
        {1, {160, 250}, {0, 0}, true},        // back to 1: nothing left to scroll
        {5, {200, 300}, {800, 1200}, false},  // about the far corner: the offset's limit
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom);
        // These are taken before zooming: the content point under about, and where about sits in
        // the window.
        const Point inContent = content->convertPointFromView(s.about, scroll.get());
        const Point inWindow = scroll->convertPointToView(s.about, nullptr);
        // Worked for step 2: at zoom 2 with offset (50, 60), the point about = (100, 150) is
        // content (50, 75) and window-relative (50, 90). At zoom 4 that content point is (200,
        // 300), so the offset becomes (200 - 50, 300 - 90) = (150, 210).
        scroll->zoomAboutPoint(s.zoom, s.about);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), s.zoom);
        expectNear(scroll->contentOffset(), s.offset);
        // A clamped step could not shift the offset far enough to keep the point in place, so only
        // the offset is checked.
        if (!s.clamped)
            expectNear(content->convertPointToView(inContent, nullptr), inWindow);
    }
}

TEST_F(ZoomAboutTest, APanMovesTheZoomedContentWithinItsEdgesWithScrollingOff)
{
    // At zoom 5 the content is 1000 × 1500 in a 200 × 300 view, so the offset is limited to (800,
    // 1200).
    scroll->setZoomScale(5);
    // A pan subtracts the distance from the offset and then clamps it. For example, (300, 500)
    // plus the second pan (1000, 1000) gives (1300, 1500), which clamps to (800, 1200).
    const struct { Point distance; Point offset; } pans[] = {
        {{-300, -500}, {300, 500}},   // content moved up and left: the offset grows
        {{-1000, -1000}, {800, 1200}},
        {{100, 1000}, {700, 200}},
        {{1000, 1000}, {0, 0}},
    };
    for (const auto& p : pans) {
        // This works even though SetUp turned scrolling off.
        scroll->panContentBy(p.distance);
        EXPECT_EQ(scroll->contentOffset(), p.offset) << p.distance.x << "," << p.distance.y;
    }
}
