/*
 * Tests for the ease actions, which wrap an inner interval action and hand it a remapped
 * normalised time in place of the one they receive. A table pairs each curve with a factory, an
 * input time and the time the inner RecordingAction should then record. Further tests check that
 * running an ease advances only the outer action, that degenerate periods and rates still give
 * finite times, that reverses pick the mirrored curve around the inner action's reverse, that
 * copies duplicate the inner action, and the assertion messages for misuse. Every case builds a
 * fresh RecordingAction that writes to the fixture's journal.
 */
#include "ActionTestSupport.h"
#include "TestSupport.h"

#include "actions/LMActionEase.h"
#include "actions/LMMoveActions.h"

#include "nodes/lmClassName.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using EaseActionTest = ActionTest;

using EaseMaker = std::function<LMRef<LMActionEase>(LMActionInterval* inner)>;

// One table row: a label for failure messages, a factory, the normalised time passed to the ease's
// update, and the time the inner action is expected to receive.
struct CurveCase {
    const char* curve;
    EaseMaker make;
    lmTime time;
    float expected;
};

// Returns a factory that captures the curve parameters by value, so one row can build a new ease
// around each fresh inner action; with an empty pack it calls actionWithAction(inner) alone.
// Converting to LMRef<LMActionEase> lets every curve share the EaseMaker type.
template <class Ease, class... Parameters>
EaseMaker ease(Parameters... parameters)
{
    return [=](LMActionInterval* inner) { return LMRef<LMActionEase>(Ease::actionWithAction(inner, parameters...)); };
}

// The expected times follow from the curves, e.g. rate-2 in at 0.5 is 0.5 squared, 0.25; rate-2
// out at 0.25 is its square root, 0.5; rate-3 in-out at 0.25 is half of (2 x 0.25) cubed, 0.0625,
// and at 0.75 its mirror 1 - 0.0625; bounce out at 0.2 is 7.5625 x 0.04 = 0.3025. Values below 0
// or above 1 are overshoots the inner action must accept.
const std::vector<CurveCase> kCurves = {
    {"identity", ease<LMActionEase>(), 0.3f, 0.3f},
    {"in, rate 2", ease<LMEaseIn>(2.0f), 0.5f, 0.25f},
    {"out, rate 2", ease<LMEaseOut>(2.0f), 0.25f, 0.5f},
    {"in-out, rate 3", ease<LMEaseInOut>(3.0f), 0.25f, 0.0625f},
    {"in-out, rate 3", ease<LMEaseInOut>(3.0f), 0.75f, 0.9375f},
    {"in-out, rate 2", ease<LMEaseInOut>(2.0f), 0.75f, 0.875f},
    {"in-out, rate 2.5", ease<LMEaseInOut>(2.5f), 0.25f, 0.0883883f},
    {"in-out, rate 2.5", ease<LMEaseInOut>(2.5f), 0.75f, 0.9116117f},
    {"exponential in", ease<LMEaseExponentialIn>(), 0, 0},
    {"exponential in", ease<LMEaseExponentialIn>(), 0.5f, 0.03025f},
    {"exponential in", ease<LMEaseExponentialIn>(), 1, 0.999f},
    {"exponential out", ease<LMEaseExponentialOut>(), 0.5f, 0.96875f},
    {"exponential out", ease<LMEaseExponentialOut>(), 1, 1},
    {"exponential in-out", ease<LMEaseExponentialInOut>(), 0, 0.00048828125f},
    {"exponential in-out", ease<LMEaseExponentialInOut>(), 0.5f, 0.5f},
    {"exponential in-out", ease<LMEaseExponentialInOut>(), 1, 0.99951171875f},
    {"sine in", ease<LMEaseSineIn>(), 0.5f, 0.29289323f},
    {"sine in", ease<LMEaseSineIn>(), 1, 1},
    {"sine out", ease<LMEaseSineOut>(), 0.5f, 0.70710677f},
    {"sine in-out", ease<LMEaseSineInOut>(), 0.25f, 0.14644661f},
    {"elastic in", ease<LMEaseElasticIn>(), 0.5f, -0.015625f},
    {"elastic in", ease<LMEaseElasticIn>(), 1, 1},
    {"elastic out", ease<LMEaseElasticOut>(), 0, 0},
    {"elastic out, overshooting", ease<LMEaseElasticOut>(), 0.5f, 1.015625f},
    {"elastic in-out, period 0.45", ease<LMEaseElasticInOut>(0.45f), 0.25f, 0.011969444f},
    {"elastic in-out, period 0.45", ease<LMEaseElasticInOut>(0.45f), 0.75f, 0.98803056f},
    {"bounce out", ease<LMEaseBounceOut>(), 0.2f, 0.3025f},
    {"bounce out", ease<LMEaseBounceOut>(), 1.5f / 2.75f, 0.75f},
    {"bounce out", ease<LMEaseBounceOut>(), 1, 1},
    {"bounce in", ease<LMEaseBounceIn>(), 0.8f, 0.6975f},
    {"bounce in-out", ease<LMEaseBounceInOut>(), 0.25f, 0.1171875f},
    {"bounce in-out", ease<LMEaseBounceInOut>(), 0.75f, 0.8828125f},
    {"back in, below 0", ease<LMEaseBackIn>(), 0.5f, -0.0876975f},
    {"back in", ease<LMEaseBackIn>(), 1, 1},
    {"back out, beyond 1", ease<LMEaseBackOut>(), 0.5f, 1.0876975f},
    {"back in-out", ease<LMEaseBackInOut>(), 0.25f, -0.0996818f},
    {"back in-out", ease<LMEaseBackInOut>(), 0.75f, 1.0996818f},
};

// Each row gets a new inner action of duration 2, so the check on duration shows the ease reports
// its inner action's length rather than a normalised 1.
TEST_F(EaseActionTest, EachCurveHandsItsInnerActionTheRemappedTime)
{
    for (const CurveCase& c : kCurves) {
        auto inner = RecordingAction::make("A", 2, journal);
        LMRef<LMActionEase> eased = c.make(inner.get());
        EXPECT_FLOAT_EQ(eased->duration(), 2) << c.curve;
        eased->startWithTarget(node.get());
        eased->update(c.time);
        // Asserting the count first stops the row before updates[0] is read from an empty vector;
        // one update on the ease must produce exactly one on the inner action.
        ASSERT_EQ(inner->updates.size(), 1u) << c.curve;
        // The 2e-7 absolute tolerance is close to float precision near 1, so the curves must match
        // the table almost exactly.
        EXPECT_NEAR(inner->updates[0], c.expected, 2e-7) << c.curve << " at t = " << c.time;
    }
}

// Rate-2 ease-out around a 64-point move of 1 second, run through the action manager rather than
// by direct updates.
TEST_F(EaseActionTest, TheInnerActionIsUpdatedButNeverStepped)
{
    LMRef<LMMoveBy> move = LMMoveBy::actionWithDuration(1, {64, 0});
    LMRef<LMActionEase> eased = LMEaseOut::actionWithAction(move.get(), 2);
    node->runAction(eased.get());
    // The first frame's step is dropped, so two frames leave 0.25 seconds elapsed, and 0.25 eased
    // out at rate 2 is 0.5.
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(node->position().x, 32);  // sqrt(0.25) of the way
    // Three more frames bring the elapsed time to 1, finishing the ease and removing it from the
    // node.
    frames(3, 0.25f);
    EXPECT_FLOAT_EQ(node->position().x, 64);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The inner move only receives update calls from the ease, so its own elapsed time stays 0.
    EXPECT_EQ(move->elapsed(), 0);
}

TEST_F(EaseActionTest, CurvesWithoutARealValueStayFinite)
{
    // Period 0 would divide by zero: the in-out curve uses and keeps 0.45, the others 0.3.
    struct PeriodCase {
        EaseMaker make;
        float period;
    };
    const std::vector<PeriodCase> cases = {{ease<LMEaseElasticIn>(0.0f), 0.3f},
                                           {ease<LMEaseElasticOut>(0.0f), 0.3f},
                                           {ease<LMEaseElasticInOut>(0.0f), 0.45f}};
    for (const PeriodCase& c : cases) {
        auto inner = RecordingAction::make("A", 1, journal);
        LMRef<LMActionEase> eased = c.make(inner.get());
        // The static cast holds because every maker in this list builds an elastic ease.
        auto* elastic = static_cast<LMEaseElastic*>(eased.get());
        eased->startWithTarget(node.get());
        eased->update(0);
        // After update(0) the stored period is still the 0 it was given; only the later updates in
        // between are expected to replace it.
        EXPECT_EQ(elastic->period(), 0);
        for (lmTime time : {0.1f, 0.5f, 0.9f}) {
            eased->update(time);
            EXPECT_TRUE(std::isfinite(inner->updates.back())) << lmClassName(*eased) << " at " << time;
        }
        // The substitute period is written back into the action, so it is read again after the
        // loop.
        EXPECT_FLOAT_EQ(elastic->period(), c.period) << lmClassName(*eased);
    }

    // A fractional rate would raise a negative base to it; a huge one has no integer parity.
    for (float rate : {1.5f, 1e20f}) {
        auto inner = RecordingAction::make("A", 1, journal);
        LMRef<LMActionEase> inOut = LMEaseInOut::actionWithAction(inner.get(), rate);
        inOut->startWithTarget(node.get());
        for (lmTime time : {0.0f, 0.25f, 0.5f, 0.6f, 0.75f, 1.0f})
            inOut->update(time);
        EXPECT_TRUE(std::ranges::all_of(inner->updates, [](lmTime t) { return std::isfinite(t); })) << rate;
        // Whatever the rate, the final update at 1 must hand the inner action exactly 1.
        EXPECT_FLOAT_EQ(inner->updates.back(), 1) << rate;
    }
}

TEST_F(EaseActionTest, ReversesWrapTheInnerReverseInTheMatchingCurve)
{
    struct ReverseCase {
        EaseMaker make;
        const std::type_info& reverse;
    };
    const std::vector<ReverseCase> cases = {
        {ease<LMActionEase>(), typeid(LMActionEase)},
        {ease<LMEaseInOut>(3.0f), typeid(LMEaseInOut)},
        {ease<LMEaseExponentialIn>(), typeid(LMEaseExponentialOut)},
        {ease<LMEaseExponentialOut>(), typeid(LMEaseExponentialIn)},
        {ease<LMEaseExponentialInOut>(), typeid(LMEaseExponentialInOut)},
        {ease<LMEaseSineIn>(), typeid(LMEaseSineOut)},
        {ease<LMEaseSineOut>(), typeid(LMEaseSineIn)},
        {ease<LMEaseSineInOut>(), typeid(LMEaseSineInOut)},
        {ease<LMEaseElasticIn>(0.7f), typeid(LMEaseElasticOut)},
        {ease<LMEaseElasticOut>(0.7f), typeid(LMEaseElasticIn)},
        {ease<LMEaseElasticInOut>(0.7f), typeid(LMEaseElasticInOut)},
        {ease<LMEaseBounceIn>(), typeid(LMEaseBounceOut)},
        {ease<LMEaseBounceOut>(), typeid(LMEaseBounceIn)},
        {ease<LMEaseBounceInOut>(), typeid(LMEaseBounceInOut)},
        {ease<LMEaseBackIn>(), typeid(LMEaseBackOut)},
        {ease<LMEaseBackOut>(), typeid(LMEaseBackIn)},
        {ease<LMEaseBackInOut>(), typeid(LMEaseBackInOut)},
    };
    for (const ReverseCase& c : cases) {
        auto inner = RecordingAction::make("A", 1, journal);
        LMRef<LMActionEase> eased = c.make(inner.get());
        // lmDynamicCast yields null if the reverse is not an ease at all, which the next assertion
        // catches before it is used.
        auto reversed = lmDynamicCast<LMActionEase>(eased->reverse());
        ASSERT_TRUE(reversed);
        EXPECT_EQ(classOf(reversed.get()), c.reverse) << lmClassName(*eased);
        // The wrapped action must be named "A'", i.e. the inner action's reverse, not the inner
        // action itself.
        EXPECT_EQ(static_cast<RecordingAction*>(reversed->other())->name(), "A'") << lmClassName(*eased);
        // Elastic reverses must carry the 0.7 period over unchanged.
        if (auto* elastic = dynamic_cast<LMEaseElastic*>(reversed.get())) {
            EXPECT_FLOAT_EQ(elastic->period(), 0.7f);
        }
        // Rated reverses must keep the rate; 3 is the only rate used in this table.
        if (auto* rated = dynamic_cast<LMEaseRateAction*>(reversed.get())) {
            EXPECT_FLOAT_EQ(rated->rate(), 3);
        }
    }

    // An ease-in with rate 2 reverses into an ease-in with rate 0.5 (an ease-out with rate 2).
    auto inner = RecordingAction::make("A", 1, journal);
    // Ease-in with rate 2 reverses to rate 1/2 = 0.5, and ease-out with rate 4 to 1/4 = 0.25, so
    // the reversed class keeps its name but inverts its rate.
    auto reversed = lmDynamicCast<LMEaseIn>(LMEaseIn::actionWithAction(inner.get(), 2)->reverse());
    ASSERT_TRUE(reversed);
    EXPECT_FLOAT_EQ(reversed->rate(), 0.5f);
    EXPECT_FLOAT_EQ(lmDynamicCast<LMEaseOut>(LMEaseOut::actionWithAction(inner.get(), 4)->reverse())->rate(), 0.25f);
}

TEST_F(EaseActionTest, CopiesKeepTheCurveAndItsParameterAroundACopiedInnerAction)
{
    auto inner = RecordingAction::make("A", 1, journal);
    // One rated, one elastic and one parameterless curve, all around the same inner action.
    for (const EaseMaker& make : {ease<LMEaseIn>(3.0f), ease<LMEaseElasticOut>(0.6f), ease<LMEaseBounceIn>()}) {
        LMRef<LMActionEase> original = make(inner.get());
        LMRef<LMActionEase> copy = lmCopy(original.get());
        EXPECT_EQ(classOf(copy.get()), classOf(original.get()));
        // The copy must wrap its own copy of the inner action, not share the original.
        EXPECT_NE(copy->other(), inner.get());
        copy->startWithTarget(node.get());
        original->startWithTarget(node.get());
        copy->update(0.3f);
        original->update(0.3f);
        auto* copiedInner = static_cast<RecordingAction*>(copy->other());
        // Both eases are updated at 0.3, so equal recorded times show the copy kept the same curve
        // and parameter; exact equality is expected because the same arithmetic runs twice.
        EXPECT_EQ(copiedInner->updates.back(), inner->updates.back()) << lmClassName(*original);
    }
}

TEST_F(EaseActionTest, MisuseFailsWithItsMessage)
{
    auto inner = RecordingAction::make("A", 1, journal);
    // The elastic base class has no reverse of its own and asserts with this message.
    EXPECT_LM_ASSERT(LMEaseElastic::actionWithAction(inner.get())->reverse(), "Override me");
    EXPECT_LM_ASSERT(LMEaseSineIn::actionWithAction(nullptr), "Ease: arguments must be non-nil");
    // Built without a period, an elastic ease defaults to 0.3.
    EXPECT_FLOAT_EQ(LMEaseElastic::actionWithAction(inner.get())->period(), 0.3f);
}

} // namespace
