/*
 * Drives the parental gate through the shared manager on a clock fixed in 2024. showGate presents
 * the gate on the root screen, waits out the transition, then swaps in a fixed date source, so the
 * year checks match judgeBirthYear. A passing year posts ParentalGatePassed after kPassDelay and
 * dismisses the gate. A rejected year shakes and locks the view, then clears the keypad and opens
 * it again after kRejectClearDelay. Other tests cover the keypad's analytics, the lock after a
 * pass, timers ending with the screen, showing over a parent, and reuse of the backdrop.
 */
#include "../PromptScreenTest.h"

#include "prompts/ParentalGateViewController.h"

#include "TestSupport.h"

#include <algorithm>
#include <string>

namespace {

// 2024-07-01 12:00 UTC: 2024 in every time zone.
const auto kIn2024 = std::chrono::system_clock::from_time_t(1719835200);

class ParentalGateTest : public PromptScreenTest {
protected:
    // The gate the facade put on the root screen, on the fixed clock.
    ParentalGateViewController* showGate()
    {
        PlovioManager::shared()->showParentalGate();
        advance(ViewController::kTransitionDuration);
        auto* gate = dynamic_cast<ParentalGateViewController*>(root_->presentedViewController());
        if (gate)
            gate->setDateSource([] { return kIn2024; });
        return gate;
    }

    static void enter(ParentalGateViewController& gate, const std::string& keys)
    {
        for (char key : keys)
            press(gate, std::string(1, key));
    }

    // Reads the gate's number labels the same way BirthYearEntry's positions are rendered, with
    // "_" for an empty label.
    static std::string shown(const ParentalGateViewController& gate)
    {
        std::string text;
        for (size_t i = 0; i < BirthYearEntry::kPositions; ++i)
            text += gate.number(i)->text().empty() ? "_" : gate.number(i)->text();
        return text;
    }
};

TEST_F(ParentalGateTest, YearsOnAFixedClock)
{
    struct Case {
        const char* year;
        bool passes;
    };
    const Case cases[] = {
        {"2010", true},   // 14 years back
        {"2011", false},  // 13
        {"2024", false},  // the current year
        {"2025", false},  // a year after it
        {"1914", false},
        {"1915", true},
    };
    // One observer serves every case; posts_ is reset at the start of each case instead.
    countPosts("ParentalGatePassed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        posts_ = 0;
        ParentalGateViewController* gate = showGate();
        ASSERT_NE(gate, nullptr);
        // Holds the gate so it stays alive after a pass dismisses it while the checks still use
        // it.
        LMRef<ParentalGateViewController> keep(gate);
        enter(*gate, c.year);
        EXPECT_EQ(shown(*gate), c.year);
        if (c.passes) {
            // Nothing posts just short of kPassDelay; one post arrives exactly at it, and the gate
            // is already dismissed.
            advance(ParentalGateViewController::kPassDelay - 0.01);
            EXPECT_EQ(posts_, 0);
            advance(0.01);
            EXPECT_EQ(posts_, 1);
            EXPECT_EQ(root_->presentedViewController(), nullptr);
            // Finishes the dismissal so the next case's showGate finds an empty root.
            advance(ViewController::kTransitionDuration);
            continue;
        }
        // Shaken and blocked, then emptied and open again; the screen stays.
        EXPECT_FALSE(gate->view()->isUserInteractionEnabled());
        EXPECT_TRUE(gate->view()->isAnimating());
        // Mid-shake, the presented centre sits kShakeOffset to the left of the model centre.
        EXPECT_DOUBLE_EQ(gate->view()->presentedCenter().x,
                         gate->view()->center().x - ParentalGateViewController::kShakeOffset);
        advance(ParentalGateViewController::kRejectClearDelay);
        EXPECT_EQ(shown(*gate), "____");
        EXPECT_TRUE(gate->view()->isUserInteractionEnabled());
        // A further second is long enough for the shake to have ended.
        advance(1);
        EXPECT_FALSE(gate->view()->isAnimating());
        EXPECT_EQ(posts_, 0);
        EXPECT_EQ(root_->presentedViewController(), gate);
        // A rejection leaves the gate up, so the case dismisses it itself.
        gate->dismissButtonPressed();
        advance(ViewController::kTransitionDuration);
    }
}

TEST_F(ParentalGateTest, KeypadEditsThePositionsAndCountsEveryPress)
{
    ParentalGateViewController* gate = showGate();
    ASSERT_NE(gate, nullptr);
    CaptureLog log;
    enter(*gate, "201");
    press(*gate, "Del");
    EXPECT_EQ(shown(*gate), "20__");
    // Delete counts as a press too, so four presses give four events; the log records delete's tag
    // as -99.
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>(4, "numberPressed"));
    EXPECT_TRUE(log.contains("numberPressed - 1"));
    EXPECT_TRUE(log.contains("numberPressed - -99"));
}

TEST_F(ParentalGateTest, APassedGateLocksItsKeypadAndPostsOnce)
{
    countPosts("ParentalGatePassed");
    ParentalGateViewController* gate = showGate();
    ASSERT_NE(gate, nullptr);
    enter(*gate, "2000");
    ASSERT_TRUE(gate->hasPassed());
    // Delete and a digit would complete a second year and schedule a second pass.
    press(*gate, "Del");
    press(*gate, "5");
    EXPECT_EQ(shown(*gate), "2000");
    // Two seconds past the pass still give exactly one post.
    advance(1);
    advance(1);
    EXPECT_EQ(posts_, 1);
}

// Both gates are released at the end of the inner scope, and neither the pending pass nor the
// pending rejection posts afterwards.
TEST_F(ParentalGateTest, TheTimersEndWithTheScreen)
{
    countPosts("ParentalGatePassed");
    {
        LMRef<ParentalGateViewController> gate = scene<ParentalGateViewController>(
            ParentalGateViewController::kStoryboardName, ParentalGateViewController::kSceneIdentifier);
        ASSERT_TRUE(gate);
        gate->setDateSource([] { return kIn2024; });
        enter(*gate, "1990");
        ASSERT_TRUE(gate->hasPassed());
        LMRef<ParentalGateViewController> rejected = scene<ParentalGateViewController>(
            ParentalGateViewController::kStoryboardName, ParentalGateViewController::kSceneIdentifier);
        // No date source is set here; 1900 is too early in any current year.
        enter(*rejected, "1900");
    }
    advance(1);
    EXPECT_EQ(posts_, 0);
}

TEST_F(ParentalGateTest, WithAParentTheGateCoversItAndDimsItsView)
{
    LMRef<ViewController> parent = ViewController::viewController();
    root_->presentViewController(parent.get(), false);
    RunLoop::main()->runOnce();
    // The method name is used as it stands. The gate goes on the given parent, full-screen over
    // it, and dims the parent's view rather than the root's.
    PlovioManager::shared()->showParentalGateWithParentVCWithParentVC(parent.get());
    auto* gate = dynamic_cast<ParentalGateViewController*>(parent->presentedViewController());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->modalPresentationStyle(), ModalPresentationStyle::OverFullScreen);
    EXPECT_EQ(gate->darkLayerTargetController(), parent.get());
    View* backdrop = PromptBackdrop::current(PromptKind::ParentalGate);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->superview(), parent->view());
    EXPECT_FALSE(backdrop->isHidden());
}

TEST_F(ParentalGateTest, ShownAgainTheGateDimsTheRootScreenOnce)
{
    for (int shown = 0; shown < 2; ++shown) {
        ParentalGateViewController* gate = showGate();
        ASSERT_NE(gate, nullptr);
        gate->dismissButtonPressed();
        advance(ViewController::kTransitionDuration);
    }
    const auto& subviews = root_->view()->subviews();
    // Two showings leave one black subview on the root, so the backdrop is reused rather than
    // added again.
    EXPECT_EQ(std::count_if(subviews.begin(), subviews.end(),
                            [](const LMRef<View>& v) { return v->backgroundColor() == Color::black(); }),
              1);
    EXPECT_TRUE(PromptBackdrop::current(PromptKind::ParentalGate)->isHidden());
}

TEST_F(ParentalGateTest, WithoutARootScreenNothingIsShown)
{
    // With no root screen, neither call presents a gate or creates a backdrop.
    window_->setRootViewController(nullptr);
    PlovioManager::shared()->showParentalGate();
    PlovioManager::shared()->showParentalGateWithParentVCWithParentVC(nullptr);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(PromptBackdrop::current(PromptKind::ParentalGate), nullptr);
}

}  // namespace
