// The root view controller: orientations, the zoom container's centring, the touches it swallows
// and the timed first-run help sequence.

#include "../launch/LaunchFixture.h"

#include "root/EmptyViewController.h"

namespace {

// helpAsked_ holds the clock time of the last help request. runTo converts a time after that
// request into a duration: asked at 100 s with the clock at 101.2 s, runTo(1.21) runs 0.01 s.
class RootViewControllerTest : public LaunchFixture {
protected:
    // Moves the clock to `seconds` after the help was asked for.
    void runTo(double seconds) { runFor(seconds - (clock_->now() - helpAsked_)); }
    void askForHelp()
    {
        // The time is taken before showHelpAfterTimer, so each offset counts from the request
        // itself.
        helpAsked_ = clock_->now();
        delegate_->viewController()->showHelpAfterTimer();
    }

    double helpAsked_ = 0;
};

TEST_F(RootViewControllerTest, AcceptsOnlyThePortraitOrientations)
{
    launch(DeviceClass::Phone);
    RootViewController& root = *delegate_->viewController();
    EXPECT_TRUE(root.prefersStatusBarHidden());
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(root.delegate(), delegate_.get());
    // Asking also sets the orientation: the refused landscapes leave it at portrait, and each
    // accepted portrait becomes the current one.
    EXPECT_FALSE(root.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(root.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(root.orientation(), InterfaceOrientation::Portrait);
    EXPECT_TRUE(root.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_EQ(root.orientation(), InterfaceOrientation::PortraitUpsideDown);
    EXPECT_TRUE(root.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_EQ(root.orientation(), InterfaceOrientation::Portrait);

    // The empty controller refuses each of the three orientations tried, portrait included.
    LMRef<EmptyViewController> empty = EmptyViewController::emptyViewController();
    for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeLeft})
        EXPECT_FALSE(empty->shouldAutorotateToInterfaceOrientation(o));
}

TEST_F(RootViewControllerTest, ScrollViewCentresTheZoomedViewWhileItIsSmaller)
{
    launch(DeviceClass::Phone);
    MyScrollView& scroll = *delegate_->sV();
    View& gl = *delegate_->glLayerView();
    scroll.setMinimumZoomScale(0.1);
    scroll.setMaximumZoomScale(3);

    const struct {
        double zoom;
        Rect frame;
    } cases[] = {{0.5, {{80, 120}, {160, 240}}}, {2, {{0, 0}, {640, 960}}}, {1, {{0, 0}, {320, 480}}}};
    for (const auto& c : cases) {
        scroll.setZoomScale(c.zoom);
        scroll.layoutSubviews();
        EXPECT_EQ(gl.frame(), c.frame) << c.zoom;
        // Zooming changes only the frame; the bounds keep the unzoomed size.
        EXPECT_EQ(gl.bounds().size, (Size{320, 480})) << c.zoom;
    }
}

// Counts the touches its subviews pass up the responder chain.
class TouchCountingView : public View {
public:
    // Its frame matches the scroll views' frame, so both sit inside it as subviews.
    static LMRef<TouchCountingView> make()
    {
        return lmInit(new TouchCountingView, [](TouchCountingView& v) { return v.initWithFrame({{0, 0}, {320, 480}}); });
    }
    void touchesBegan(const ViewTouchSet&) override { ++count; }
    void touchesMoved(const ViewTouchSet&) override { ++count; }
    void touchesEnded(const ViewTouchSet&) override { ++count; }
    int count = 0;
};

TEST(MyScrollViewTest, SwallowsItsOwnTouches)
{
    LMRef<TouchCountingView> parent = TouchCountingView::make();
    LMRef<MyScrollView> scroll = MyScrollView::scrollViewWithFrame({{0, 0}, {320, 480}});
    LMRef<ScrollView> plain = ScrollView::scrollViewWithFrame({{0, 0}, {320, 480}});
    parent->addSubview(scroll.get());
    parent->addSubview(plain.get());
    const ViewTouchSet touches;
    // Both views get the same three phases; MyScrollView passes none of them to the parent, while
    // the plain one passes each of them on.
    for (Responder* view : {static_cast<Responder*>(scroll.get()), static_cast<Responder*>(plain.get())}) {
        view->touchesBegan(touches);
        view->touchesMoved(touches);
        view->touchesEnded(touches);
    }
    // Only the plain scroll view passed its three phases on.
    EXPECT_EQ(parent->count, 3);
}

TEST_F(RootViewControllerTest, HelpTimeline)
{
    launch(DeviceClass::Phone);
    grafonaAppDelegate& app = *delegate_;
    askForHelp();
    // Alpha is compared with the float 0.85 widened to double; 0.85 written as a double differs
    // from that value, and EXPECT_EQ would fail.
    const double overlay = static_cast<double>(0.85f);
    // Each transition is straddled 0.01 s on either side: the overlay appears at about 1.2 s, the
    // arrows at about 1.9, 4.9 and 7.9 s, three seconds apart with only one showing at a time, and
    // everything ends at about 11.6 s.
    const struct {
        double at;
        bool onDisplay;
        double black, arrow1, arrow2, arrow3;  // model values
    } steps[] = {
        {1.19, false, 0, 0, 0, 0},
        {1.21, true, overlay, 0, 0, 0},
        {1.89, true, overlay, 0, 0, 0},
        {1.91, true, overlay, 1, 0, 0},
        {4.91, true, overlay, 0, 1, 0},
        {7.91, true, overlay, 0, 0, 1},
        {11.59, true, overlay, 0, 0, 1},
        {11.61, false, 0, 0, 0, 0},
    };
    for (const auto& s : steps) {
        runTo(s.at);
        EXPECT_EQ(app.helpOnDisplay(), s.onDisplay) << s.at;
        EXPECT_EQ(app.blackView()->alpha(), s.black) << s.at;
        EXPECT_EQ(app.arrow1()->alpha(), s.arrow1) << s.at;
        EXPECT_EQ(app.arrow2()->alpha(), s.arrow2) << s.at;
        EXPECT_EQ(app.arrow3()->alpha(), s.arrow3) << s.at;
    }
    // The fades are animated: the overlay shows half its fade 0.5 s into the 1 s fade-out.
    runTo(11.6 + 0.5);
    // presentedAlpha is what the animation shows, unlike alpha, which jumps to the final value at
    // once.
    EXPECT_GT(app.blackView()->presentedAlpha(), 0.0);
    EXPECT_LT(app.blackView()->presentedAlpha(), overlay);
    runTo(13);
    EXPECT_EQ(app.blackView()->presentedAlpha(), 0);
}

TEST_F(RootViewControllerTest, AskingAgainWhileTheHelpRunsDoesNothing)
{
    launch(DeviceClass::Phone);
    grafonaAppDelegate& app = *delegate_;
    askForHelp();
    runTo(5);
    // A second request at 5 s, while the first chain runs.
    app.viewController()->showHelpAfterTimer();
    runTo(11.61);
    EXPECT_FALSE(app.helpOnDisplay());
    // A second chain, asked for at 5 s, would show its third arrow at 12.9 s.
    runTo(13);
    EXPECT_FALSE(app.helpOnDisplay());
    EXPECT_EQ(app.arrow3()->alpha(), 0);
    // Lets any timers left from the ignored request run out before the next request.
    runTo(17);

    // Once it has ended, the help can be asked for again.
    askForHelp();
    // Measured from the new request, since askForHelp reset helpAsked_.
    runTo(1.21);
    EXPECT_TRUE(app.helpOnDisplay());
}

TEST_F(RootViewControllerTest, TheSceneCanPlayTheHelpAgain)
{
    launch(DeviceClass::Phone);
    SketchSceneHost& host = *delegate_;
    // The request comes through the scene host, not askForHelp, so the start time is recorded here
    // by hand.
    helpAsked_ = clock_->now();
    host.showHelpAgain();
    EXPECT_TRUE(delegate_->showHelp());
    runTo(1.21);
    EXPECT_TRUE(host.helpOnDisplay());
}

TEST_F(RootViewControllerTest, TheSceneCanShowTheHelpOverlayAtOnce)
{
    launch(DeviceClass::Phone);
    SketchSceneHost& host = *delegate_;
    host.displayHelp();
    // displayHelp shows the overlay at once, without the delay that showHelpAfterTimer waits
    // through.
    EXPECT_TRUE(host.helpOnDisplay()) << "no timer before the overlay";
}

} // namespace
