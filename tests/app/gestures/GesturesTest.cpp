/*
 * Tests the shared gesture collector by feeding it strokes against a manual clock that starts at
 * 500 seconds. RecordingDelegate logs, in order, each message the collector sends, and keeps the
 * last shape for each kind. The fixture installs the clock on the main run loop and purges the
 * shared collector before and after each test, so no points or settings carry over. stroke() adds
 * each point and then advances the clock, which makes the time between points exact. Separate
 * tests cover gestureAngle and CircleGesture directly, with the latter's judgement primed by a
 * call whose result is thrown away.
 */
#include "gestures/Gestures.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Records what the collector sends, in order; takes only the messages it is told to.
class RecordingDelegate final : public GestureComplete {
public:
    // The default of ~0u sets every bit, so every kind of message is taken. A narrower mask, such
    // as kCircle alone, limits what the collector may report.
    explicit RecordingDelegate(uint32_t takes = ~0u) : takes_(takes) {}

    // Returns the mask given at construction, unchanged.
    uint32_t gestureMessages() const override { return takes_; }
    void circleComplete(GestureCircle shape) override
    {
        // Each callback appends its name, so events shows both which messages came and their
        // order.
        events.push_back("circle");
        circle = shape;
    }
    void xComplete(GestureX shape) override
    {
        events.push_back("x");
        x = shape;
    }
    void squareComplete(GestureSquare shape) override
    {
        events.push_back("square");
        square = shape;
    }
    void swipeLeftComplete() override { events.push_back("left"); }
    void swipeRightComplete() override { events.push_back("right"); }
    void swipeUpComplete() override { events.push_back("up"); }
    void swipeDownComplete() override { events.push_back("down"); }

    std::vector<std::string> events;
    GestureCircle circle;
    GestureX x;
    GestureSquare square;

private:
    uint32_t takes_;
};

// A point on the circle of radius 50 around (100, 100), `degrees` from the positive x axis.
Point onCircle(double degrees)
{
    // Degrees are turned into radians: onCircle(90) is (100, 150) and onCircle(180) is (50, 100).
    const double radians = degrees * std::numbers::pi / 180;
    return {100 + 50 * std::cos(radians), 100 + 50 * std::sin(radians)};
}

std::vector<Point> around(std::vector<double> degrees)
{
    std::vector<Point> points;
    for (double d : degrees)
        points.push_back(onCircle(d));
    return points;
}

class GesturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the purge, so the collector built afterwards reads the manual
        // clock. That is why firstTouchTime starts at 500.
        RunLoop::main()->setClock(clock_);
        Gestures::purgeSharedGestures();
        // The first sharedGestures() call after a purge builds a new collector, which writes its
        // initializing log line.
        gestures().setDelegate(&delegate_);
    }
    void TearDown() override
    {
        Gestures::purgeSharedGestures();
        // The real clock is restored so that later tests see real time.
        RunLoop::main()->setClock(std::make_shared<SystemClock>());
    }

    static Gestures& gestures() { return Gestures::sharedGestures(); }

    // One point every `step` seconds.
    void stroke(const std::vector<Point>& points, double step = 0.05)
    {
        for (const Point& point : points) {
            // A point is added and then the clock advances, so each gap equals step. With a step
            // of 0, every point shares one time.
            gestures().addPoint(point);
            clock_->advance(step);
        }
    }

    CaptureLog log_;
    // 500 is the first touch time that the startup test expects.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(500);
    RecordingDelegate delegate_;
};

TEST_F(GesturesTest, StartsWithOnlyTheSwipesOn)
{
    EXPECT_TRUE(log_.contains("Gestures: Initializing Singleton"));
    EXPECT_TRUE(gestures().useSwipes());
    EXPECT_FALSE(gestures().useCircle());
    EXPECT_FALSE(gestures().useSquare());
    EXPECT_FALSE(gestures().useX());
    EXPECT_EQ(gestures().swipeTolerance(), 40);
    EXPECT_EQ(gestures().pointResetLimit(), 10);
    EXPECT_EQ(gestures().firstTouchTime(), 500);
}

struct StrokeCase {
    const char* name;
    bool circle, square, x, swipes;
    std::vector<Point> points;
    std::vector<std::string> events;
    double step = 0.05;  // seconds between points
};

// Each stroke on a fresh collector; a recognised one leaves the collector empty.
TEST_F(GesturesTest, StrokesAreRecognisedAsTheirShapes)
{
    const Point centre{100, 100};
    // The swipe cases put the line at 40: 40 along and 10 across counts, 39 along does not, and 41
    // across rejects even a 50-point move. "Up" goes toward larger y.
    const std::vector<StrokeCase> cases = {
        {"left by 40, 10 across", false, false, false, true, {{100, 100}, {80, 105}, {60, 110}}, {"left"}},
        {"left by 39", false, false, false, true, {{100, 100}, {61, 100}}, {}},
        {"left by 50 but 41 across", false, false, false, true, {{100, 100}, {50, 141}}, {}},
        {"right", false, false, false, true, {{0, 0}, {45, -3}}, {"right"}},
        {"up, toward larger y", false, false, false, true, {{0, 0}, {5, 50}}, {"up"}},
        {"down", false, false, false, true, {{0, 0}, {3, -40.9}}, {"down"}},
        // Closes at 270 degrees, 71 points from the start, with seven points.
        {"circle one way", true, false, false, false, around({0, 45, 90, 135, 180, 225, 270}), {"circle"}},
        {"circle the other way", true, false, false, false, around({0, -45, -90, -135, -180, -225, -270}), {"circle"}},
        {"circle of four points", true, false, false, false, {{100, 100}, {130, 100}, {130, 130}, {100, 110}}, {}},
        {"square from the middle of a side", false, true, false, false,
         {{50, 0}, {100, -1}, {101, 50}, {102, 101}, {50, 100}, {-1, 102}, {-2, 50}, {-3, -2}, {48, 1}}, {"square"}},
        // Corners at the first point never move: the shape test fails.
        {"square from its corner", false, true, false, false,
         {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}, {0, 1}}, {}},
        {"square drawn over 24 s", false, true, false, false,
         {{50, 0}, {100, -1}, {101, 50}, {102, 101}, {50, 100}, {-1, 102}, {-2, 50}, {-3, -2}, {48, 1}}, {}, 3},
        {"circle drawn over 21 s", true, false, false, false, around({0, 45, 90, 135, 180, 225, 270}), {}, 3.5},
        {"x", false, false, true, false, {{100, 100}, {106, 94}, {106, 106}}, {"x"}},
        {"x whose middles are 12 apart", false, false, true, false, {{100, 100}, {106, 94}, {112, 112}}, {}},
        {"a point at the centre", true, false, false, false,
         {onCircle(0), onCircle(90), centre, onCircle(180), onCircle(270)}, {"circle"}},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh collector and its own delegate, so events never mix across cases.
        Gestures::purgeSharedGestures();
        RecordingDelegate delegate;
        gestures().setDelegate(&delegate);
        gestures().configure(c.circle, c.square, c.x, c.swipes, 10);
        stroke(c.points, c.step);
        EXPECT_EQ(delegate.events, c.events);
        // A stroke empties the collector exactly when the case expects a message.
        EXPECT_EQ(gestures().points().empty(), !c.events.empty()) << "a recognised stroke starts anew";
    }
}

TEST_F(GesturesTest, ReportsTheShapesMeasures)
{
    gestures().configure(true, false, false, false, 10);
    // The circle is drawn clockwise from 180 degrees, and its centre and radius still come back as
    // (100, 100) and 50.
    stroke(around({180, 135, 90, 45, 0, -45, -90}));
    ASSERT_EQ(delegate_.events, std::vector<std::string>{"circle"});
    EXPECT_NEAR(delegate_.circle.center.x, 100, 1e-9);
    EXPECT_NEAR(delegate_.circle.center.y, 100, 1e-9);
    EXPECT_NEAR(delegate_.circle.radius, 50, 1e-5);

    gestures().configure(false, true, false, false, 10);
    // This is the same nine-point square as in the recognition table.
    stroke({{50, 0}, {100, -1}, {101, 50}, {102, 101}, {50, 100}, {-1, 102}, {-2, 50}, {-3, -2}, {48, 1}});
    ASSERT_EQ(delegate_.events.back(), "square");
    // Corners (-1, 102), (102, 101), (-3, -2), (100, -1): top √(103² + 1), left √(2² + 104²).
    EXPECT_NEAR(delegate_.square.width, std::sqrt(103.0 * 103 + 1), 1e-9);
    EXPECT_NEAR(delegate_.square.height, std::sqrt(4.0 + 104 * 104), 1e-9);
    EXPECT_NEAR(delegate_.square.center.x, delegate_.square.width / 2, 1e-9) << "half the sides, as it always was";

    gestures().configure(false, false, true, false, 10);
    stroke({{100, 100}, {106, 94}, {106, 106}});
    ASSERT_EQ(delegate_.events.back(), "x");
    // The lines keep the stroke's points, and the centre is (103, 100).
    EXPECT_EQ(delegate_.x.line1.point1, (Point{106, 94}));
    EXPECT_EQ(delegate_.x.line2.point2, (Point{106, 106}));
    EXPECT_EQ(delegate_.x.center, (Point{103, 100}));
}

TEST_F(GesturesTest, AShapeTheDelegateDoesNotTakeIsNotRecognised)
{
    RecordingDelegate circlesOnly(GestureComplete::kCircle);
    gestures().setDelegate(&circlesOnly);
    // A 50-point move left would be a swipe, but this delegate takes only circles.
    stroke({{100, 100}, {50, 100}});
    EXPECT_TRUE(circlesOnly.events.empty());
    EXPECT_EQ(gestures().points().size(), 2u) << "the stroke goes on";
}

TEST_F(GesturesTest, TheEleventhPointEmptiesTheStrokeButKeepsItsStart)
{
    std::vector<Point> jitter;
    // The x coordinate alternates between 100 and 101, so no swipe is recognised while the ten
    // points collect.
    for (int i = 0; i < 10; ++i)
        jitter.push_back({100.0 + i % 2, 100});
    stroke(jitter);
    ASSERT_EQ(gestures().points().size(), 10u);
    const double started = gestures().firstTouchTime();
    // The eleventh point passes the limit of 10. The points are cleared down to this one, but the
    // first touch and its time stay.
    gestures().addPoint({101, 101});
    EXPECT_TRUE(log_.contains("Gestures: Point Limit Reached - Resetting Points"));
    EXPECT_EQ(gestures().points(), std::vector<Point>{(Point{101, 101})});
    EXPECT_EQ(gestures().firstTouch(), (Point{100, 100}));
    EXPECT_EQ(gestures().firstTouchTime(), started);
}

TEST_F(GesturesTest, SpeedsOverNoTimeUseATenthOfASecond)
{
    gestures().configure(false, false, false, false, 10);
    // With a step of 0, both points share one time. The expected speeds divide the movement by
    // 0.01: 10 gives 1000 and -20 gives -2000.
    stroke({{0, 0}, {10, -20}}, 0);
    const Point speed = gestures().accelerationSpeed();
    EXPECT_DOUBLE_EQ(speed.x, 10 / 0.01);
    EXPECT_DOUBLE_EQ(speed.y, -20 / 0.01);
    // A negative time also gives 0.01: a movement of 1 gives 100.
    const Point backwards = Gestures::calculateVelocity({0, 0}, {1, 1}, -2);
    EXPECT_DOUBLE_EQ(backwards.x, 100);
    const Point timed = Gestures::calculateVelocity({0, 0}, {3, 4}, 0.5);
    EXPECT_DOUBLE_EQ(timed.x, 12);
    EXPECT_DOUBLE_EQ(timed.y, 16);
}

TEST(GestureAngle, StaysDefinedForParallelAndEmptyVectors)
{
    const Point u{0.7, 0.3};
    const std::optional<double> same = gestureAngle(u, {0.7 * 7, 0.3 * 7});
    ASSERT_TRUE(same);
    // A cosine that rounds just past 1 is clamped, so the angle is 0 rather than undefined.
    EXPECT_EQ(*same, 0) << "a cosine rounded past 1 is clamped";
    const std::optional<double> opposite = gestureAngle(u, {-0.7 * 7, -0.3 * 7});
    ASSERT_TRUE(opposite);
    EXPECT_DOUBLE_EQ(*opposite, 180);
    EXPECT_DOUBLE_EQ(*gestureAngle({1, 0}, {0, 2}), 90);
    // A zero-length vector has no direction, so no angle comes back.
    EXPECT_FALSE(gestureAngle({0, 0}, {1, 0}));
}

class CircleGestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main()->setClock(clock_);
        // The closure distance is set to 200 and the overlap tolerance to 0.
        circle_.setCircleClosureDistanceVariance(200);
        circle_.setOverlapTolerance(0);
    }
    void TearDown() override { RunLoop::main()->setClock(std::make_shared<SystemClock>()); }

    // The count a judgement needs is the previous judgement's: the first one primes it.
    bool judge(const std::vector<Point>& points)
    {
        (void)circle_.isCompleteCircle(points, points.front(), points.back(), 500, 500);
        return circle_.isCompleteCircle(points, points.front(), points.back(), 500, 500);
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(500);
    CircleGesture circle_;
};

TEST_F(CircleGestureTest, APointAtTheCentreDoesNotHideAnAngleThatTurnsBack)
{
    // Angles from the first point: 0, 90, 180, 90, then 135 after turning back.
    const Point centre{100, 100};
    // Without the centre point, the turn back from 180 to 90 fails the judgement.
    EXPECT_FALSE(judge({onCircle(0), onCircle(270), onCircle(180), onCircle(90), onCircle(135)}));
    EXPECT_FALSE(judge({onCircle(0), onCircle(270), onCircle(180), onCircle(90), centre, onCircle(135)}));
    EXPECT_TRUE(judge({onCircle(0), onCircle(270), onCircle(180), onCircle(90), centre, onCircle(45)}));
}

TEST_F(CircleGestureTest, AStrokeStartingAtItsCentreIsNoCircle)
{
    // The first point lies at the centre of the four points around it.
    EXPECT_FALSE(judge({{100, 100}, {150, 100}, {100, 150}, {50, 100}, {100, 50}, {100, 100}}));
}

TEST_F(CircleGestureTest, TakesNoLongerThanItsTime)
{
    const std::vector<Point> points = around({0, 90, 180, 270, 315});
    EXPECT_TRUE(judge(points));
    // Once 20.5 s have passed since the first touch, the same points that just passed are judged
    // no circle.
    clock_->advance(20.5);
    EXPECT_FALSE(circle_.isCompleteCircle(points, points.front(), points.back(), 500, 500));
}

} // namespace
