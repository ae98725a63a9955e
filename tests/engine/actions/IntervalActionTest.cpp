/*
 * Tests interval actions, both as run by frames and by direct update calls with normalised times.
 * A table of property cases names a factory, a step that prepares a node's starting value, a
 * reader that pulls values back, and the expected values at given times; it drives checks of the
 * values, of copies and of second starts. Further tests cover relative actions undone by their
 * reverses, Bezier retracing, assertion messages, blink slices, and fade and tint truncation and
 * clamping.
 */
#include "ActionTestSupport.h"
#include "TestSupport.h"

#include "actions/LMBezierActions.h"
#include "actions/LMBlink.h"
#include "actions/LMFadeActions.h"
#include "actions/LMJumpActions.h"
#include "actions/LMMoveActions.h"
#include "actions/LMRotateActions.h"
#include "actions/LMScaleActions.h"
#include "actions/LMSkewActions.h"
#include "actions/LMTintActions.h"
#include "nodes/lmClassName.h"

#include <functional>

namespace {

using IntervalActionTest = ActionTest;

// 1/64 is exact in binary floating point, so 63 or 64 frames sum to an exact elapsed time.
constexpr lmTime kFrame = 1.0f / 64;

// Frame timing: a 100-point move over 1 second, with frames of exactly 1/64 second.
TEST_F(IntervalActionTest, MoveToShowsItsStartFirstAndArrivesInTheFrameItsDurationHasPassed)
{
    node->runAction(LMMoveTo::actionWithDuration(1, {100, 0}).get());
    frame(10);  // the first frame's time step is dropped, however long
    EXPECT_EQ(node->position(), PointMake(0, 0));

    // 63 frames after the dropped one leave 63/64 seconds elapsed, so the move is that fraction of
    // the way and still running.
    frames(63, kFrame);
    EXPECT_DOUBLE_EQ(node->position().x, 100 * 63.0 / 64);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    frame(kFrame);
    EXPECT_EQ(node->position(), PointMake(100, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(IntervalActionTest, ADurationOfZeroTakesTwoFrames)
{
    LMRef<LMMoveTo> move = LMMoveTo::actionWithDuration(0, {8, 8});
    // A duration of 0 is replaced by some positive value.
    EXPECT_GT(move->duration(), 0);
    node->runAction(move.get());

    frame(kFrame);
    // The first frame's step is dropped, so the node still shows its start and the move is not
    // done.
    EXPECT_EQ(node->position(), PointMake(0, 0));
    EXPECT_FALSE(move->isDone());
    frame(kFrame);
    // The second frame covers the whole replaced duration, so the move arrives and is removed.
    EXPECT_EQ(node->position(), PointMake(8, 8));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// What a property action sets at a normalised time, read back from a node.
struct PropertyCase {
    const char* name;
    // make builds a new action each time; prepare sets the target's starting value; read returns
    // the values compared; expected lists normalised times, in the order they are applied, with
    // the values at each.
    std::function<LMRef<LMActionInterval>()> make;
    std::function<void(LMNode&)> prepare;
    std::function<std::vector<double>(LMNode&)> read;
    std::vector<std::pair<lmTime, std::vector<double>>> expected;
};

std::vector<double> position(LMNode& n) { return {n.position().x, n.position().y}; }
std::vector<double> rotation(LMNode& n) { return {n.rotation()}; }
std::vector<double> skew(LMNode& n) { return {n.skewX(), n.skewY()}; }
std::vector<double> scale(LMNode& n) { return {n.scaleX(), n.scaleY()}; }
// Returns a prepare step that puts the target at (x, y).
auto placeAt(double x, double y) { return [=](LMNode& n) { n.setPosition({x, y}); }; }
auto turnedTo(float degrees) { return [=](LMNode& n) { n.setRotation(degrees); }; }

lmBezierConfig curve(Point end, Point c1, Point c2) { return {end, c1, c2}; }

// Worked values: MoveTo from (10, 10) to (100, -50) is halfway at (55, -20); ScaleBy 2, 3 from (1,
// 0.5) ends at (2, 1.5); BezierBy at 0.5 weighs the controls 3/8 each and the end 1/8, giving (50,
// 75) plus the start (10, 10); BezierTo uses the points as given, adding 1/8 of the start for
// (51.25, 76.25).
const std::vector<PropertyCase> kPropertyCases = {
    {"MoveTo", [] { return LMMoveTo::actionWithDuration(1, {100, -50}); }, placeAt(10, 10), position,
     {{0, {10, 10}}, {0.5f, {55, -20}}, {1, {100, -50}}}},
    {"MoveBy", [] { return LMMoveBy::actionWithDuration(1, {100, -50}); }, placeAt(10, 10), position,
     {{0, {10, 10}}, {0.5f, {60, -15}}, {1, {110, -40}}}},
    // The short way round: +20 through 360, ending at 370 rather than turning back by 340.
    {"RotateTo 10 from 350", [] { return LMRotateTo::actionWithDuration(1, 10); }, turnedTo(350), rotation,
     {{0, {350}}, {0.5f, {360}}, {1, {370}}}},
    {"RotateTo 10 from -350", [] { return LMRotateTo::actionWithDuration(1, 10); }, turnedTo(-350), rotation,
     {{0, {-350}}, {1, {-350}}}},
    {"RotateTo 0 from 810", [] { return LMRotateTo::actionWithDuration(1, 0); }, turnedTo(810), rotation,
     {{0, {90}}, {0.5f, {45}}, {1, {0}}}},
    {"RotateBy", [] { return LMRotateBy::actionWithDuration(1, 90); }, turnedTo(400), rotation,
     {{0, {400}}, {0.5f, {445}}, {1, {490}}}},
    // X is reduced modulo 180 (200 -> 20), Y modulo 360 (200 stays, -190 folds to +170).
    {"SkewTo", [] { return LMSkewTo::actionWithDuration(1, 10, 10); },
     [](LMNode& n) { n.setSkewX(200); n.setSkewY(200); }, skew,
     {{0, {20, 200}}, {0.5f, {15, 285}}, {1, {10, 370}}}},
    {"SkewBy", [] { return LMSkewBy::actionWithDuration(1, 10, 20); }, [](LMNode& n) { n.setSkewX(200); }, skew,
     {{0, {20, 0}}, {0.5f, {25, 10}}, {1, {30, 20}}}},
    {"ScaleTo", [] { return LMScaleTo::actionWithDuration(1, 2); }, [](LMNode& n) { n.setScaleY(0.5f); }, scale,
     {{0, {1, 0.5}}, {0.5f, {1.5, 1.25}}, {1, {2, 2}}}},
    {"ScaleBy", [] { return LMScaleBy::actionWithDuration(1, 2, 3); }, [](LMNode& n) { n.setScaleY(0.5f); }, scale,
     {{0, {1, 0.5}}, {0.5f, {1.5, 1}}, {1, {2, 1.5}}}},
    // Two jumps: at the top of the first at t = 0.25, on the ground between them at t = 0.5.
    {"JumpBy", [] { return LMJumpBy::actionWithDuration(1, {100, 0}, 50, 2); }, placeAt(0, 0), position,
     {{0, {0, 0}}, {0.25f, {25, 50}}, {0.5f, {50, 0}}, {1, {100, 0}}}},
    {"JumpTo", [] { return LMJumpTo::actionWithDuration(1, {100, 20}, 10, 1); }, placeAt(20, 0), position,
     {{0, {20, 0}}, {0.5f, {60, 20}}, {1, {100, 20}}}},
    {"BezierBy", [] { return LMBezierBy::actionWithDuration(1, curve({100, 0}, {0, 100}, {100, 100})); },
     placeAt(10, 10), position, {{0, {10, 10}}, {0.5f, {60, 85}}, {1, {110, 10}}}},
    {"BezierTo", [] { return LMBezierTo::actionWithDuration(1, curve({100, 0}, {0, 100}, {100, 100})); },
     placeAt(10, 10), position, {{0, {10, 10}}, {0.5f, {51.25, 76.25}}, {1, {100, 0}}}},
};

std::vector<double> runTo(LMActionInterval* action, LMNode& target, const PropertyCase& c, lmTime time)
{
    action->update(time);
    return c.read(target);
}

void expectValues(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& where)
{
    // A size mismatch ends this helper before the values are indexed; each value must agree within
    // 1e-4.
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << where << " value " << i;
}

TEST_F(IntervalActionTest, PropertyActionsGoFromTheTargetsValueToTheirGoal)
{
    for (const PropertyCase& c : kPropertyCases) {
        // Each case gets a fresh node so no value carries over from an earlier case.
        LMRef<LMNode> target = LMNode::node();
        c.prepare(*target);
        LMRef<LMActionInterval> action = c.make();
        // Starting reads the prepared value as the action's starting point, so prepare must run
        // first.
        action->startWithTarget(target.get());
        for (const auto& [time, values] : c.expected)
            expectValues(runTo(action.get(), *target, c, time), values, lmFormat("%s at t = %g", c.name, time));
    }
}

TEST_F(IntervalActionTest, CopiesBehaveLikeTheirOriginalAndCanBeStartedAgain)
{
    for (const PropertyCase& c : kPropertyCases) {
        LMRef<LMActionInterval> original = c.make();
        LMRef<LMActionInterval> copy = lmCopy(original.get());
        EXPECT_EQ(classOf(copy.get()), classOf(original.get())) << c.name;
        // The copy must keep the original's duration and class before either is run.
        EXPECT_FLOAT_EQ(copy->duration(), original->duration()) << c.name;

        // The original runs twice (a second start re-reads the target), the copy once.
        for (LMActionInterval* action : {original.get(), original.get(), copy.get()}) {
            LMRef<LMNode> target = LMNode::node();
            // Every run starts on a new prepared node, so a second start must not reuse values
            // read by the first.
            c.prepare(*target);
            action->startWithTarget(target.get());
            for (const auto& [time, values] : c.expected)
                expectValues(runTo(action, *target, c, time), values, lmFormat("%s copy at t = %g", c.name, time));
        }
    }
}

TEST_F(IntervalActionTest, RelativeActionsAreUndoneByTheirReverse)
{
    const std::vector<std::function<LMRef<LMActionInterval>()>> relative = {
        [] { return LMMoveBy::actionWithDuration(1, {30, -7}); },
        [] { return LMRotateBy::actionWithDuration(1, 123); },
        [] { return LMSkewBy::actionWithDuration(1, 15, -40); },
        [] { return LMScaleBy::actionWithDuration(1, 1.25f); },
        [] { return LMJumpBy::actionWithDuration(1, {40, 10}, 20, 3); },
        [] { return LMBezierBy::actionWithDuration(1, curve({50, 5}, {10, 60}, {40, -30})); },
    };
    // Each action runs to t = 1 and then its reverse does, both on the same node, which starts at
    // (3, 4) with no rotation or skew and scale 1.
    for (const auto& make : relative) {
        LMRef<LMNode> target = LMNode::node();
        target->setPosition({3, 4});
        LMRef<LMActionInterval> action = make();
        LMRef<LMFiniteTimeAction> reverse = action->reverse();
        // A relative action's reverse is of its own class, carrying the negated or inverted
        // amount.
        ASSERT_EQ(classOf(reverse.get()), classOf(action.get()));
        for (LMFiniteTimeAction* run : {static_cast<LMFiniteTimeAction*>(action.get()), reverse.get()}) {
            // Each start reads the node as the previous action left it, so the reverse undoes the
            // forward change from its end point.
            run->startWithTarget(target.get());
            run->update(1);
        }
        std::string name = lmClassName(*action);
        EXPECT_NEAR(target->position().x, 3, 1e-4) << name;
        EXPECT_NEAR(target->position().y, 4, 1e-4) << name;
        EXPECT_NEAR(target->rotation(), 0, 1e-4) << name;
        EXPECT_NEAR(target->skewX(), 0, 1e-4) << name;
        EXPECT_NEAR(target->skewY(), 0, 1e-4) << name;
        EXPECT_EQ(target->scaleX(), 1.0f) << name;  // 1.25 x 0.8 is exactly 1 in float
    }
}

TEST_F(IntervalActionTest, TheReverseOfABezierRetracesTheSameCurve)
{
    // A curve that is not symmetric, so retracing is not a trivial match.
    LMRef<LMBezierBy> forward = LMBezierBy::actionWithDuration(1, curve({100, 0}, {0, 100}, {100, 50}));
    LMRef<LMFiniteTimeAction> backward = forward->reverse();
    forward->startWithTarget(node.get());
    forward->update(0.25f);
    Point quarter = node->position();
    forward->update(1);
    backward->startWithTarget(node.get());
    // The reverse at 0.75 must be where the forward action was at 0.25, i.e. the same curve traced
    // backwards.
    backward->update(0.75f);
    EXPECT_NEAR(node->position().x, quarter.x, 1e-4);
    EXPECT_NEAR(node->position().y, quarter.y, 1e-4);
}

TEST_F(IntervalActionTest, UnsupportedOperationsFailWithTheirMessages)
{
    // Absolute actions have no reverse and assert with this message.
    EXPECT_LM_ASSERT(LMMoveTo::actionWithDuration(1, {1, 1})->reverse(), "LMIntervalAction: reverse not implemented.");
    EXPECT_LM_ASSERT(LMJumpTo::actionWithDuration(1, {1, 1}, 1, 1)->reverse(),
                     "LMIntervalAction: reverse not implemented.");
    EXPECT_LM_ASSERT(LMBezierTo::actionWithDuration(1, {})->reverse(), "LMIntervalAction: reverse not implemented.");
    // The plain init is refused; interval actions need a duration.
    EXPECT_LM_ASSERT(LMActionInterval::actionWithDuration(1)->init(),
                     "IntervalActionInit: Init not supported. Use InitWithDuration");
    // The amplitude rate is not supported by a move, for either setting or reading.
    EXPECT_LM_ASSERT(LMMoveBy::actionWithDuration(1, {1, 1})->setAmplitudeRate(0.5f),
                     "IntervalAction (Amplitude): Abstract class needs implementation");
    EXPECT_LM_ASSERT(LMMoveBy::actionWithDuration(1, {1, 1})->getAmplitudeRate(),
                     "IntervalAction (Amplitude): Abstract class needs implementation");
}

TEST_F(IntervalActionTest, BlinkTogglesBySlicesAndItsLastUpdateChangesNothing)
{
    // Four blinks in 1 second, so each slice is 0.25 seconds long.
    node->runAction(LMBlink::actionWithDuration(1, 4).get());
    std::vector<bool> seen;
    // 17 frames of 1/16: the first is dropped, so the readings come at elapsed times 0, 1/16, and
    // so on up to 1.
    for (int i = 0; i < 17; ++i) {
        frame(1.0f / 16);
        seen.push_back(node->visible());
    }
    // Each quarter: hidden for its first half (and at its start), shown for the second.
    std::vector<bool> expected;
    for (int quarter = 0; quarter < 4; ++quarter)
        expected.insert(expected.end(), {false, false, false, true});
    // The update at t = 1 would hide (1 mod 0.25 = 0) but the action is done by then.
    expected.push_back(true);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(IntervalActionTest, FadesAndTintsTruncateAndStayWithinTheByteRange)
{
    LMRef<ColorNode> target = ColorNode::make();
    auto opacityAt = [&](LMFiniteTimeAction* action, lmTime time, GLubyte from) {
        target->setOpacity(from);
        action->startWithTarget(target.get());
        action->update(time);
        return int(target->opacity());
    };
    // Fading in from 0 at 0.5 gives 255 x 0.5 = 127.5, truncated.
    EXPECT_EQ(opacityAt(LMFadeIn::actionWithDuration(1).get(), 0.5f, 0), 127);  // 127.5 truncated
    EXPECT_EQ(opacityAt(LMFadeOut::actionWithDuration(1).get(), 0.5f, 255), 127);
    // 200 toward 100 at 0.25 is 200 - 25 = 175.
    EXPECT_EQ(opacityAt(LMFadeTo::actionWithDuration(1, 100).get(), 0.25f, 200), 175);
    // Overshooting eases hand out times beyond 0 to 1: held at the ends, not wrapped round.
    EXPECT_EQ(opacityAt(LMFadeIn::actionWithDuration(1).get(), 1.5f, 0), 255);
    EXPECT_EQ(opacityAt(LMFadeOut::actionWithDuration(1).get(), 1.5f, 255), 0);

    auto colorAt = [&](LMFiniteTimeAction* action, lmTime time, lmColor3B from) {
        target->setColor(from);
        action->startWithTarget(target.get());
        action->update(time);
        return target->color();
    };
    // Each channel is interpolated and truncated: red 127.5 becomes 127, green 100 toward 0 is 50,
    // blue 200 toward 100 is 150.
    EXPECT_EQ(colorAt(LMTintTo::actionWithDuration(1, 255, 0, 100).get(), 0.5f, {0, 100, 200}),
              (lmColor3B{127, 50, 150}));
    // The sums 300, -50 and 20 are clamped to the byte range, giving 255 and 0 for the first two.
    EXPECT_EQ(colorAt(LMTintBy::actionWithDuration(1, 100, -100, 10).get(), 1, {200, 50, 10}),
              (lmColor3B{255, 0, 20}));
    // The reverse applies the negated amounts: 200 - 100, 50 + 100, and 10 - 10.
    EXPECT_EQ(colorAt(LMTintBy::actionWithDuration(1, 100, -100, 10)->reverse().get(), 1, {200, 50, 10}),
              (lmColor3B{100, 150, 0}));
}

TEST_F(IntervalActionTest, FadeReversesIntoTheOtherFadeOfTheSameDuration)
{
    // Fading in reverses to fading out with the same 2-second duration, and back again.
    LMRef<LMFiniteTimeAction> out = LMFadeIn::actionWithDuration(2)->reverse();
    EXPECT_EQ(classOf(out.get()), typeid(LMFadeOut));
    EXPECT_FLOAT_EQ(out->duration(), 2);
    EXPECT_EQ(classOf(out->reverse().get()), typeid(LMFadeIn));
}

TEST_F(IntervalActionTest, ColourActionsNeedAColouredTarget)
{
    // The fixture's plain node has no colour, so a fade asserts with this message.
    EXPECT_LM_ASSERT(node->runAction(LMFadeTo::actionWithDuration(1, 0).get()),
                     "Action: the target does not implement LMRGBAProtocol");
}

} // namespace
