/*
 * Tests View animations on the fixture's hand-driven clock. A setter inside an animation changes
 * the model value at once, while the presented value follows the timing curve as advance() moves
 * the clock and runs a turn. Completion flags pile up in completions through record(), so each
 * test can check when an animation ended and whether it finished. The tests cover timing curves,
 * delays, begin/commit blocks, replaced and cancelled animations, repeats, BasicAnimation, hit
 * testing and transitions.
 */
#include "UiTestFixture.h"

#include "ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace {

class ViewAnimationTest : public UiTest {
protected:
    // A 100 × 100 view at the origin, so its center is (50, 50).
    LMRef<View> view = View::viewWithFrame(RectMake(0, 0, 100, 100));
    std::vector<bool> completions;

    // Each completion pushes its finished flag, so completions lists the reports in the order they
    // came.
    ViewAnimationCompletion record()
    {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

TEST(ViewAnimationCurve, FollowsTheCubicTimingCurves)
{
    // Hand-worked points of each Bézier curve at the parameter s = 0.5.
    struct Case {
        ViewAnimationCurve curve;
        double t;
        double progress;
    };
    const Case cases[] = {
        {ViewAnimationCurve::Linear, 0.3, 0.3},
        {ViewAnimationCurve::EaseInOut, 0.5, 0.5},
        {ViewAnimationCurve::EaseIn, 0.6575, 0.5},
        {ViewAnimationCurve::EaseOut, 0.3425, 0.5},
        {ViewAnimationCurve::EaseIn, 0, 0},
        {ViewAnimationCurve::EaseOut, 1, 1},
    };
    // The EaseIn and EaseOut times mirror each other (0.6575 + 0.3425 = 1), as do their values at
    // the ends, 0 and 1.
    for (const Case& c : cases)
        EXPECT_NEAR(viewAnimationCurveProgress(c.curve, c.t), c.progress, 1e-9) << static_cast<int>(c.curve);
    // Easing in starts slowly, easing out starts fast.
    EXPECT_LT(viewAnimationCurveProgress(ViewAnimationCurve::EaseIn, 0.25), 0.25);
    EXPECT_GT(viewAnimationCurveProgress(ViewAnimationCurve::EaseOut, 0.25), 0.25);
}

TEST_F(ViewAnimationTest, ModelChangesAtOncePresentedValueFollowsTheClock)
{
    View::animateWithDuration(1, 0, kViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); }, record());
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->presentedAlpha(), 1);
    EXPECT_TRUE(view->isAnimating());
    advance(0.25);
    // A linear 1-second fade from 1 to 0 shows 1 - 0.25 = 0.75 after 0.25 seconds.
    EXPECT_DOUBLE_EQ(view->presentedAlpha(), 0.75);
    EXPECT_TRUE(completions.empty());
    advance(0.75);
    EXPECT_EQ(view->presentedAlpha(), 0);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, DelayShowsTheStartValueUntilTheAnimationBegins)
{
    View::animateWithDuration(1, 0.5, kViewAnimationOptionCurveLinear, [&] { view->setCenter({150, 50}); }, record());
    advance(0.25);
    EXPECT_EQ(view->presentedCenter(), PointMake(50, 50));
    advance(0.75);  // half-way through the run
    // One second in, the animation is 0.5 seconds past its delay, so the center x is 50 + 0.5 ×
    // 100 = 100.
    EXPECT_EQ(view->presentedCenter(), PointMake(100, 50));
    advance(0.5);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, NamedBeginCommitAnimationReportsItsNameWhenItStops)
{
    std::vector<std::pair<std::string, bool>> stops;
    View::beginAnimations("slide");
    View::setAnimationDuration(0.3);
    View::setAnimationCurve(ViewAnimationCurve::Linear);
    View::setAnimationDidStop([&](const std::string& name, bool finished) { stops.emplace_back(name, finished); });
    view->setTransform(AffineTransformMakeTranslation(300, 0));
    View::commitAnimations();

    EXPECT_EQ(view->transform().tx, 300);
    advance(0.15);
    // Halfway through a linear 0.3-second move, tx is 150. The presented frame moves with the
    // transform, since the view starts at x 0.
    EXPECT_NEAR(view->presentedTransform().tx, 150, 1e-9);
    EXPECT_NEAR(view->presentedFrame().origin.x, 150, 1e-9);
    advance(0.15);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], std::make_pair(std::string("slide"), true));
}

TEST_F(ViewAnimationTest, BeginCommitWithoutADurationLastsTheDefault)
{
    View::beginAnimations("");
    view->setFrame(RectMake(100, 0, 200, 100));
    View::commitAnimations();
    advance(0.1);  // half of 0.2 s with ease-in-out: half-way
    EXPECT_NEAR(view->presentedFrame().origin.x, 50, 1e-9);
    // The frame grows from (0, 0, 100, 100) to (100, 0, 200, 100), so halfway shows x 50 and width
    // 150.
    EXPECT_NEAR(view->presentedFrame().size.width, 150, 1e-9);
    // 0.2001 seconds in all passes the 0.2-second default, so the animation is over.
    advance(0.1001);
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ViewAnimationTest, ANewAnimationStartsFromWhatIsShown)
{
    View::animateWithDuration(1, 0, kViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); }, record());
    advance(0.5);
    View::animateWithDuration(1, 0, kViewAnimationOptionCurveLinear, [&] { view->setAlpha(1); });
    // The new animation starts from the presented 0.5, not from the model value 0.
    EXPECT_DOUBLE_EQ(view->presentedAlpha(), 0.5);
    advance(0.5);
    // Halfway through a linear run from 0.5 to 1, alpha is 0.75.
    EXPECT_DOUBLE_EQ(view->presentedAlpha(), 0.75);
    // The replaced animation still ends at its own time, as run.
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, ChangesOutsideAnimationsAndRemovalEndAnimationsUnfinished)
{
    View::animateWithDuration(1, [&] { view->setAlpha(0); }, record());
    advance(0.5);
    // A set made outside an animation shows at once and ends the running animation, unfinished.
    view->setAlpha(0.3);
    EXPECT_EQ(view->presentedAlpha(), 0.3);
    EXPECT_TRUE(completions.empty());  // reported in the next turn, not from inside the setter
    turn();
    EXPECT_EQ(completions, std::vector<bool>{false});

    View::animateWithDuration(1, [&] { view->setCenter({0, 0}); }, record());
    advance(0.5);
    view->removeAllAnimations();
    // Removing the animations makes the presented center jump to the model value.
    EXPECT_EQ(view->presentedCenter(), PointMake(0, 0));
    turn();
    EXPECT_EQ(completions, (std::vector<bool>{false, false}));
    advance(1);
    // Going past the original end time brings no further report.
    EXPECT_EQ(completions.size(), 2u);
}

TEST_F(ViewAnimationTest, ZeroDurationAndDisabledAnimationsApplyAtOnceAndStillComplete)
{
    View::animateWithDuration(1, [&] { view->setAlpha(0); });
    advance(0.5);
    View::animateWithDuration(0, [&] { view->setAlpha(0.5); }, record());  // also ends the running one
    EXPECT_EQ(view->presentedAlpha(), 0.5);
    EXPECT_TRUE(completions.empty());
    turn();
    EXPECT_EQ(completions, std::vector<bool>{true});

    // With animations disabled, the change applies at once, and the completion still reports true
    // on the next turn.
    View::setAnimationsEnabled(false);
    View::animateWithDuration(1, [&] { view->setAlpha(0.2); }, record());
    View::setAnimationsEnabled(true);
    EXPECT_EQ(view->presentedAlpha(), 0.2);
    turn();
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(ViewAnimationTest, RepeatingAutoreversingAnimationBobsUntilRemoved)
{
    const ViewAnimationOptions bob = kViewAnimationOptionRepeat | kViewAnimationOptionAutoreverse;
    ASSERT_EQ(bob, 0x18u);
    View::animateWithDuration(1, 0, bob | kViewAnimationOptionCurveLinear,
                              [&] { view->setTransform(AffineTransformMakeTranslation(0, 3)); }, record());
    // The translation goes 0 to 3 over one second and back over the next. At 0.5, 1, 1.25, 2 and
    // 2.5 seconds that gives 1.5, 3, 3 - 0.75 = 2.25, 0 and 1.5.
    const double expected[][2] = {{0.5, 1.5}, {0.5, 3}, {0.25, 2.25}, {0.75, 0}, {0.5, 1.5}};
    for (const auto& [step, ty] : expected) {
        advance(step);
        // The clock starts at 100, so subtracting 100 gives the time since the start.
        EXPECT_DOUBLE_EQ(view->presentedTransform().ty, ty) << "at " << clock->now() - 100;
    }
    advance(100);
    // A repeating animation never ends by itself, so it needs removeAllAnimations.
    EXPECT_TRUE(view->isAnimating());
    EXPECT_TRUE(completions.empty());
    view->removeAllAnimations();
    turn();
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(ViewAnimationTest, BasicAnimationShakesThePositionWithoutTouchingTheModel)
{
    BasicAnimation shake;
    shake.property = AnimatedProperty::Center;
    shake.from = AnimatedValue::of(PointMake(44, 50));
    shake.to = AnimatedValue::of(PointMake(56, 50));
    shake.duration = 0.07;
    shake.repeatCount = 3;
    shake.autoreverses = true;
    view->addAnimation(shake);
    EXPECT_EQ(view->center(), PointMake(50, 50));
    advance(0.0175);  // a quarter of the first run
    // A quarter of the way from 44 to 56 is 44 + 0.25 × 12 = 47.
    EXPECT_NEAR(view->presentedCenter().x, 47, 1e-9);
    advance(0.0525);  // end of the first run
    EXPECT_NEAR(view->presentedCenter().x, 56, 1e-9);
    advance(0.0175);  // a quarter back
    // A quarter of the way back from 56 is 56 - 3 = 53.
    EXPECT_NEAR(view->presentedCenter().x, 53, 1e-9);
    advance(0.35);    // 0.4375 s: past three there-and-back runs (0.42 s)
    // When the shake ends, the presented value is the model's (50, 50), not the animation's to
    // value.
    EXPECT_EQ(view->presentedCenter(), PointMake(50, 50));
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ViewAnimationTest, AnimatingViewsIgnoreTouchesUnlessAllowed)
{
    LMRef<View> root = View::viewWithFrame(RectMake(0, 0, 320, 480));
    root->addSubview(view.get());
    View::animateWithDuration(1, [&] { view->setAlpha(0.5); });
    // While its animation runs, the view is skipped by hitTest and the point falls to root.
    EXPECT_EQ(root->hitTest({50, 50}), root.get());
    advance(1);
    EXPECT_EQ(root->hitTest({50, 50}), view.get());
    View::animateWithDuration(1, 0, kViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(1); });
    // kViewAnimationOptionAllowUserInteraction keeps the view hittable while it animates.
    EXPECT_EQ(root->hitTest({50, 50}), view.get());
}

TEST_F(ViewAnimationTest, TransitionShowsForTheLengthOfItsAnimation)
{
    View::beginAnimations("flip");
    View::setAnimationDuration(0.6);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, view.get(), true);
    View::commitAnimations();
    advance(0.3);
    EXPECT_EQ(view->transition(), ViewAnimationTransition::FlipFromRight);
    advance(0.3);
    // Once the 0.6 seconds are over, the view shows no transition.
    EXPECT_EQ(view->transition(), ViewAnimationTransition::None);
}

} // namespace
