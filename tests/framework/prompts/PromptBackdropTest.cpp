/*
 * Checks PromptBackdrop, a static registry of dimming views placed behind prompts: one view per
 * kind, except that the gate and the advert share one. create() picks the view the backdrop goes
 * into, sizes it to the prompt's view, leaves it hidden and scales the prompt on tablets. fadeIn()
 * and fadeOut() animate a kind's backdrop on the main run loop, which the fixture drives with a
 * manual clock. The destructor purges the registry and the device profile and drains the loop, so
 * each test starts without earlier backdrops or scheduled work.
 */
#include "prompts/PromptBackdrop.h"

#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class PromptBackdropTest : public ::testing::Test {
protected:
    PromptBackdropTest()
    {
        // The loop is purged before its clock is set, so the fresh main loop runs on the manual
        // clock.
        RunLoop::purgeMain();
        RunLoop::main()->setClock(clock_);
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
    }
    ~PromptBackdropTest() override
    {
        PromptBackdrop::purge();
        DeviceProfile::resetCurrent();
        RunLoop::main()->runUntilIdle();
        RunLoop::purgeMain();
    }

    // Moves the clock, then runs one loop pass so animations due by then update.
    void advance(double seconds)
    {
        clock_->advance(seconds);
        RunLoop::main()->runOnce();
    }

    // A dim view is a black subview that takes no touches.
    static size_t dimViewsIn(View* view)
    {
        return std::count_if(view->subviews().begin(), view->subviews().end(), [](const LMRef<View>& subview) {
            return subview->backgroundColor() == Color::black() && !subview->isUserInteractionEnabled();
        });
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(10);
    LMRef<Window> window_ = Window::windowWithFrame(RectMake(0, 0, 320, 480));
    LMRef<ViewController> root_ = ViewController::viewController();
    LMRef<ViewController> screen_ = ViewController::viewController();
};

// alpha is the fade target and fadeIn its duration in seconds. tabletScale is the prompt's scale
// on a tablet. inOwnView says the backdrop goes into the prompt's own view rather than the root's.
struct KindCase {
    const char* name;
    PromptKind kind;
    double alpha;
    double fadeIn;
    double tabletScale;
    bool inOwnView;
};

// Only the vote help goes in its own view, with a slower 0.9 s fade and a smaller tablet scale;
// the advert alone fades to 0.55.
const KindCase kKinds[] = {
    {"vote help", PromptKind::VoteHelp, 0.45, 0.9, 1.2, true},
    {"parental gate", PromptKind::ParentalGate, 0.45, 0.2, 1.3, false},
    {"consent", PromptKind::Consent, 0.45, 0.2, 1.3, false},
    {"advert", PromptKind::Advert, 0.55, 0.2, 1.3, false},
};

TEST_F(PromptBackdropTest, EachKindDimsItsPlaceAndFadesToItsAlpha)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        LMRef<ViewController> screen = ViewController::viewController();
        // A dialog is added first, so the front-subview check proves the backdrop went in beneath
        // it.
        screen->view()->addSubview(View::view().get());  // the dialog
        View* backdrop = PromptBackdrop::create(c.kind, *screen);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->superview(), c.inOwnView ? screen->view() : root_->view());
        if (c.inOwnView) {
            EXPECT_EQ(screen->view()->subviews().front().get(), backdrop);  // behind the dialog
        }
        EXPECT_TRUE(backdrop->isHidden());
        EXPECT_EQ(backdrop->frame(), screen->view()->frame());
        EXPECT_EQ(screen->view()->transform(), AffineTransformIdentity);  // phones keep their size

        PromptBackdrop::fadeIn(c.kind);
        EXPECT_FALSE(backdrop->isHidden());
        // Halfway through the fade, the alpha is strictly between zero and the target.
        advance(c.fadeIn / 2);
        EXPECT_GT(backdrop->presentedAlpha(), 0.0);
        EXPECT_LT(backdrop->presentedAlpha(), c.alpha);
        advance(c.fadeIn / 2);
        EXPECT_DOUBLE_EQ(backdrop->presentedAlpha(), c.alpha);

        // Fading out takes about 0.1 s: the backdrop is still shown at 0.05 s and hidden, with
        // alpha zero, by 0.1 s.
        PromptBackdrop::fadeOut(c.kind);
        advance(0.05);
        EXPECT_FALSE(backdrop->isHidden());
        advance(0.05);
        EXPECT_TRUE(backdrop->isHidden());
        EXPECT_DOUBLE_EQ(backdrop->alpha(), 0.0);
    }
}

TEST_F(PromptBackdropTest, TabletScalesThePromptByItsKind)
{
    // The destructor resets the profile, so the tablet setting does not reach other tests.
    DeviceProfile::setCurrent(DeviceProfile::forClass(DeviceClass::Tablet));
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        LMRef<ViewController> screen = ViewController::viewController();
        PromptBackdrop::create(c.kind, *screen);
        EXPECT_EQ(screen->view()->transform(), AffineTransformMakeScale(c.tabletScale, c.tabletScale));
    }
}

TEST_F(PromptBackdropTest, ShowingAPromptAgainKeepsOneBackdrop)
{
    for (int shown = 0; shown < 3; ++shown) {
        PromptBackdrop::create(PromptKind::Consent, *screen_);
        PromptBackdrop::fadeIn(PromptKind::Consent);
        advance(1);
        PromptBackdrop::fadeOut(PromptKind::Consent);
        advance(1);
    }
    // Three rounds of create and fade leave one dim view in the root.
    EXPECT_EQ(dimViewsIn(root_->view()), 1u);
}

TEST_F(PromptBackdropTest, GateAndAdvertShareOneBackdropButNotTheOthers)
{
    View* gate = PromptBackdrop::create(PromptKind::ParentalGate, *screen_);
    View* consent = PromptBackdrop::create(PromptKind::Consent, *screen_);
    View* advert = PromptBackdrop::create(PromptKind::Advert, *screen_);
    // Creating the advert replaces the gate's backdrop with a new view, and the gate's earlier
    // view is no longer among the root's two dim views.
    EXPECT_EQ(PromptBackdrop::current(PromptKind::ParentalGate), advert);
    EXPECT_EQ(PromptBackdrop::current(PromptKind::Consent), consent);
    EXPECT_NE(gate, advert);
    EXPECT_EQ(dimViewsIn(root_->view()), 2u);
}

TEST_F(PromptBackdropTest, TargetScreenTakesTheGatesBackdropButNotTheConsents)
{
    LMRef<ViewController> target = ViewController::viewController();
    // A target screen receives the gate's backdrop, but the consent backdrop still goes to the
    // root.
    EXPECT_EQ(PromptBackdrop::create(PromptKind::ParentalGate, *screen_, target.get())->superview(), target->view());
    EXPECT_EQ(PromptBackdrop::create(PromptKind::Consent, *screen_, target.get())->superview(), root_->view());
}

TEST_F(PromptBackdropTest, WithoutARootScreenThereIsNoBackdropToFade)
{
    window_->setRootViewController(nullptr);
    // With no root there is no place for the backdrop, so create returns null and both fades do
    // nothing.
    EXPECT_EQ(PromptBackdrop::create(PromptKind::Consent, *screen_), nullptr);
    PromptBackdrop::fadeIn(PromptKind::Consent);
    PromptBackdrop::fadeOut(PromptKind::Consent);
    EXPECT_EQ(PromptBackdrop::current(PromptKind::Consent), nullptr);
}

TEST_F(PromptBackdropTest, FadingInAgainBeforeTheFadeOutEndsKeepsItShown)
{
    View* backdrop = PromptBackdrop::create(PromptKind::VoteHelp, *screen_);
    PromptBackdrop::fadeIn(PromptKind::VoteHelp);
    advance(1);
    PromptBackdrop::fadeOut(PromptKind::VoteHelp);
    advance(0.05);
    // Fading in halfway through a fade-out cancels the hiding, and the alpha returns to 0.45.
    PromptBackdrop::fadeIn(PromptKind::VoteHelp);
    advance(1);
    EXPECT_FALSE(backdrop->isHidden());
    EXPECT_DOUBLE_EQ(backdrop->presentedAlpha(), 0.45);
}

}  // namespace
