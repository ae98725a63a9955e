// The paper chooser: its grid, the slide in and out with the engine stopped while it is up, the
// first-open scroll, and a choice applying the paper. Slides are stepped with the virtual clock.

#include "SceneFixture.h"

#include "paper/PaperViewController.h"

#include "ui/ImageNamed.h"
#include "ui/PresentationRegistry.h"

#include "TestSupport.h"

namespace {

using State = HelloWorld::PaperChooserState;

// Each test starts the scene and runs one frame so that the chooser and its grid exist. The base
// TearDown runs before the presentation registry is cleared, so no alert raised in one test
// survives into the next.
class PaperChooserTest : public SceneFixture {
protected:
    void SetUp() override
    {
        start();
        frame();
    }
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
    }

    PaperViewController& chooser() const { return *layer_->paperViewController(); }
    // Reads the presented (animated) transform, so mid-slide values fall between 0 and the hidden
    // offset; 480 on a Phone means fully below the screen.
    double translation() const { return chooser().view()->presentedTransform().ty; }
    bool engineRunning() const { return !LMDirector::sharedDirector()->isPaused(); }

    // Moves the virtual clock on and runs what fell due.
    void pass(double seconds)
    {
        clock_->advance(seconds);
        RunLoop::main()->runUntilIdle();
    }

    void open()
    {
        layer_->paperButton(true);
        // The extra 0.01 s lands just past the end of the opening slide, so the state has settled
        // to Shown.
        pass(HelloWorld::kPaperOpenDuration + 0.01);
        ASSERT_EQ(layer_->paperChooserState(), State::Shown);
    }
};

// For example, paperFileName(3) gives "gf1_paper_3.png", the image that the third thumbnail
// applies.
std::string paperFileName(int n)
{
    return "gf1_paper_" + std::to_string(n) + ".png";
}

// The expected nib-style layout name and the hidden offset for one device class; the height equals
// the screen height, so the chooser waits just below the screen.
struct GridCase {
    DeviceClass deviceClass;
    const char* layout;
    double height;
};

class PaperChooserGridTest : public PaperChooserTest, public ::testing::WithParamInterface<GridCase> {
protected:
    // Replaces the base SetUp with one that starts the scene on the case's device class and runs
    // no frame; the grid checks below do not need one.
    void SetUp() override { start(GetParam().deviceClass); }
};

TEST_P(PaperChooserGridTest, ChooserWaitsBelowTheScreenWithItsGridBuilt)
{
    const GridCase c = GetParam();
    EXPECT_EQ(chooser().layoutName(), c.layout);
    EXPECT_EQ(chooser().parent(), layer_);
    EXPECT_EQ(chooser().view()->superview(), host_->rootView());
    // transform() is the model value; no slide has run yet, so it already equals the full hidden
    // offset.
    EXPECT_EQ(chooser().view()->transform().ty, c.height);
    EXPECT_EQ(layer_->paperChooserState(), State::Hidden);

    ScrollView* grid = chooser().sV();
    ASSERT_TRUE(grid);
    // The grid's content is 280 wide and 1500 tall, and it starts scrolled to 1300; the first open
    // later moves it to 0.
    EXPECT_EQ(grid->contentSize(), SizeMake(280, 1500));
    EXPECT_EQ(grid->contentOffset(), PointMake(0, 1300));
    const Size thumb = imageNamed("gf2_paper_btn_1.png")->size();
    // Thumbnails are the button image scaled to 90 % in both dimensions.
    const Size scaled{thumb.width * 0.9, thumb.height * 0.9};
    Button* noPaper = chooser().thumbnail(22);
    ASSERT_TRUE(noPaper);
    // Button 22 is the no-paper choice, centred at half the 280 width, with its top 25 points
    // below the grid's top.
    EXPECT_EQ(noPaper->center(), PointMake(140, 25 + scaled.height / 2));
    for (int paper = 1; paper <= 20; ++paper) {
        SCOPED_TRACE(paper);
        Button* button = chooser().thumbnail(paper);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->superview(), grid);
        EXPECT_EQ(button->frame().size, scaled);
    }
    // Paper 20 sits lower and further right than paper 1, at (148, 1280) against (20, 128), so the
    // numbering runs down the grid.
    EXPECT_EQ(chooser().thumbnail(20)->frame().origin, PointMake(148, 1280));
    EXPECT_EQ(chooser().thumbnail(1)->frame().origin, PointMake(20, 128));
    // The tick is the grid's last view, on the no-paper button's centre.
    EXPECT_EQ(grid->subviews().back().get(), chooser().greentick());
    EXPECT_EQ(chooser().greentick()->center(), noPaper->center());
}

// Phone812 uses the same layout and hidden height as Phone568.
INSTANTIATE_TEST_SUITE_P(Devices, PaperChooserGridTest,
                         ::testing::Values(GridCase{DeviceClass::Phone, "PaperViewController", 480},
                                           GridCase{DeviceClass::Phone568, "PaperViewController_ip5", 568},
                                           GridCase{DeviceClass::Phone812, "PaperViewController_ip5", 568}));

TEST_F(PaperChooserTest, SlidesInWithTheEngineStoppedAndIgnoresPressesWhileMoving)
{
    // Opening pauses the engine at the start of the slide, not at its end.
    layer_->paperButton(true);
    EXPECT_EQ(layer_->paperChooserState(), State::Opening);
    EXPECT_FALSE(engineRunning());
    pass(0.2);
    EXPECT_GT(translation(), 0);
    EXPECT_LT(translation(), 480);
    layer_->paperButton(true);  // ignored: still moving
    EXPECT_EQ(layer_->paperChooserState(), State::Opening);
    // 0.2 s plus 0.21 s, that is 0.41 s, is past the opening duration.
    pass(0.21);
    EXPECT_EQ(layer_->paperChooserState(), State::Shown);
    EXPECT_EQ(translation(), 0);

    layer_->paperButton(true);
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    // Closing restarts the engine as soon as the slide begins, unlike opening, which stops it at
    // once.
    EXPECT_TRUE(engineRunning());
    pass(0.1);
    layer_->paperButton(true);  // ignored: still moving
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    pass(0.21);
    EXPECT_EQ(layer_->paperChooserState(), State::Hidden);
    EXPECT_EQ(translation(), 480);
    EXPECT_TRUE(engineRunning());
}

TEST_F(PaperChooserTest, OnlyTheFirstOpenScrollsTheGridToTheTop)
{
    ScrollView* grid = chooser().sV();
    layer_->paperButton(true);
    // At 0.29 s the slide has not finished and the grid is untouched; by 0.31 s it has, so the
    // first-open scroll fires when the opening slide completes.
    pass(0.29);
    EXPECT_EQ(grid->contentOffset(), PointMake(0, 1300));
    pass(0.02);
    EXPECT_EQ(grid->contentOffset(), PointMake(0, 0));
    // contentOffset jumps to the target at once, while the presented bounds animate towards it.
    EXPECT_GT(grid->presentedBounds().origin.y, 0);  // moving there over one second
    pass(1.0);
    EXPECT_EQ(grid->presentedBounds().origin.y, 0);

    chooser().doneButton();
    pass(0.31);
    // An offset the user scrolled to is kept on later opens, because only the first open resets
    // it.
    grid->setContentOffset({0, 600});
    layer_->paperButton(true);
    pass(1.5);
    EXPECT_EQ(grid->contentOffset(), PointMake(0, 600));
}

TEST_F(PaperChooserTest, ChoiceAppliesThePaperMovesTheTickAndClosesTheChooser)
{
    ASSERT_TRUE(waitForSketch());
    open();
    Button* paper3 = chooser().thumbnail(3);
    paper3->sendActionsForControlEvents(kControlEventTouchUpInside);
    // The tick moves to the chosen thumbnail's centre, offset 10 points lower.
    EXPECT_EQ(chooser().greentick()->center(), PointMake(paper3->center().x, paper3->center().y + 10));
    const cv::Mat expected = CreateIplImageFromUIImageRGB(*imageNamed("gf1_paper_3.png"));
    // A zero NORM_INF distance means every pixel equals the paper file converted to RGB.
    EXPECT_EQ(cv::norm(layer_->paperIplImage(), expected, cv::NORM_INF), 0);
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    EXPECT_TRUE(engineRunning());
    // The new paper is multiplied into a new sketch.
    EXPECT_FALSE(layer_->finalSprite3());
    // The choice clears the sketch directly rather than setting the refresh flag.
    EXPECT_FALSE(layer_->needsRefresh());
    ASSERT_TRUE(waitForSketch());

    // The same paper again still applies and closes.
    pass(0.31);
    open();
    paper3->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    EXPECT_FALSE(layer_->finalSprite3());
}

TEST_F(PaperChooserTest, WithPaintAChoiceAsksFirstYesAppliesItAndNoForgetsIt)
{
    // True when the current paper matches gf1_paper_<n>.png pixel for pixel.
    const auto paperIs = [&](int n) {
        return cv::norm(layer_->paperIplImage(), CreateIplImageFromUIImageRGB(*imageNamed(paperFileName(n))),
                        cv::NORM_INF) == 0;
    };
    // Waits out any close still running from the previous choice, then opens the chooser and picks
    // thumbnail n.
    const auto choose = [&](int n) {
        pass(HelloWorld::kPaperCloseDuration + 0.01);
        open();
        chooser().thumbnail(n)->sendActionsForControlEvents(kControlEventTouchUpInside);
    };
    PresentationRegistry& questions = PresentationRegistry::shared();
    ASSERT_TRUE(waitForSketch());
    // Before any choice, the paper is 22, the no-paper choice.
    ASSERT_TRUE(paperIs(22));
    layer_->setPaintPresent(true);

    choose(5);
    PendingPresentation* warning = questions.top();
    ASSERT_TRUE(warning) << "the paint warning asks before the paper changes";
    EXPECT_EQ(warning->presentationTitle(), "Warning");
    EXPECT_EQ(dynamic_cast<AlertView*>(warning)->tag(), HelloWorld::kPaintAlertTag);
    EXPECT_TRUE(paperIs(22));
    // The chooser starts closing even while the warning is still waiting for its answer.
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    // Answer 0 ("No") keeps both the old paper and the paint.
    ASSERT_TRUE(questions.answerTop(0));  // "No"
    EXPECT_TRUE(paperIs(22));
    EXPECT_TRUE(layer_->paintPresent());

    // The paint cleared another way, the next choice is the one applied, not the forgotten 5.
    layer_->clearAllButton();
    choose(3);
    EXPECT_EQ(questions.count(), 0u);
    EXPECT_TRUE(paperIs(3));

    layer_->setPaintPresent(true);
    choose(7);
    ASSERT_EQ(questions.count(), 1u);
    EXPECT_TRUE(paperIs(3));
    // Answer 1 clears the paint and applies the paper chosen before the warning.
    ASSERT_TRUE(questions.answerTop(1));  // "Yes": the paint goes, the paper asked for comes
    EXPECT_TRUE(paperIs(7));
    EXPECT_FALSE(layer_->paintPresent());
    EXPECT_FALSE(layer_->finalSprite3()) << "sketched again on the new paper";

    // That re-sketch is done: closing the chooser later keeps the sketch and its new paint.
    ASSERT_TRUE(waitForSketch());
    LMSprite* painted = layer_->finalSprite3();
    layer_->setPaintPresent(true);
    pass(HelloWorld::kPaperCloseDuration + 0.01);
    open();
    chooser().doneButton();
    pass(HelloWorld::kPaperCloseDuration + 0.01);
    // Done with paint present leaves the finished sketch object in place.
    EXPECT_EQ(layer_->finalSprite3(), painted);
}

TEST_F(PaperChooserTest, DoneClosesWithoutChangingThePaperOrTheSketch)
{
    ASSERT_TRUE(waitForSketch());
    const cv::Mat before = layer_->paperIplImage().clone();
    open();
    chooser().doneButton();
    EXPECT_EQ(layer_->paperChooserState(), State::Closing);
    EXPECT_EQ(cv::norm(layer_->paperIplImage(), before, cv::NORM_INF), 0);
    EXPECT_TRUE(layer_->finalSprite3());
}

TEST_F(PaperChooserTest, PaperButtonDoesNothingWhileTheHelpIsOnDisplay)
{
    // While the help is on display the paper button is a no-op, so neither the chooser state nor
    // the engine changes.
    host_->setHelpOnDisplay(true);
    layer_->paperButton(true);
    EXPECT_EQ(layer_->paperChooserState(), State::Hidden);
    EXPECT_TRUE(engineRunning());
}

TEST_F(PaperChooserTest, ThePaperButtonOnTheCanvasOpensTheChooser)
{
    // The canvas button is a wrapper whose uiItem is a Control; firing touch-up-inside on it takes
    // the same route as paperButton.
    static_cast<Control*>(layer_->buttonWrapper("paper")->uiItem())->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(layer_->paperChooserState(), State::Opening);
}

} // namespace
