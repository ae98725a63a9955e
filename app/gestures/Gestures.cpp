/*
 * Keeps the one shared stroke collector: addPoint appends a touch, updates the stroke's ends and
 * times, then runs the enabled shape recognisers and the swipe check on the whole stroke. A shape
 * or swipe reaches the delegate only if the delegate declares that message, and any message sent
 * ends the stroke through reset. Swipes are judged from the stroke's extreme points relative to
 * the first touch.
 */
#include "gestures/Gestures.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/RunLoop.h"

#include <cmath>

namespace {

constinit LMSingleton<Gestures> gShared;

constexpr size_t kInitialCapacity = 10;
constexpr double kShortestDuration = 0.1;

double now()
{
    return RunLoop::main()->now();
}

// `difference` truncated toward zero, without its sign.
double truncated(double difference)
{
    return std::fabs(std::trunc(difference));
}

// A swipe went at least `tolerance` along and at most `tolerance` across.
bool isSwipe(double along, double across, int32_t tolerance)
{
    // along must be negative, because each caller measures it so that its own direction comes out
    // negative. Both values are truncated first: with tolerance 40, along −45 and across 10 pass,
    // but along −39.9 becomes 39 and fails.
    return along < 0 && truncated(across) <= tolerance && truncated(along) >= tolerance;
}

template <class Beyond>
Point furthest(const std::vector<Point>& points, Point start, Beyond beyond)
{
    Point best = start;
    for (const Point& point : points) {
        if (beyond(point, best))
            best = point;
    }
    return best;
}

} // namespace

Gestures& Gestures::sharedGestures()
{
    return *gShared.instance([] { return LMRef<Gestures>::adopt(new Gestures); });
}

void Gestures::purgeSharedGestures()
{
    gShared.purge();
}

Gestures::Gestures()
{
    gShared.refuseSecond();
    lmLog("Gestures: Initializing Singleton");
    allPoints_.reserve(kInitialCapacity);
    firstTouchTime_ = lastTouchTime_ = now();
}

void Gestures::configure(bool checkCircle, bool checkSquare, bool checkX, bool checkSwipes, int32_t resetLimit)
{
    useCircle_ = checkCircle;
    useSquare_ = checkSquare;
    useX_ = checkX;
    useSwipes_ = checkSwipes;
    pointResetLimit_ = resetLimit;
}

void Gestures::reset()
{
    firstTouch_ = lastTouch_ = Point{};
    firstTouchTime_ = lastTouchTime_ = now();
    allPoints_.clear();
}

void Gestures::addPoint(Point point)
{
    const size_t count = allPoints_.size();
    lmLog("Gestures: Adding Point");
    // Compared as signed, so a limit of 0 or below clears the stored points on every call. count
    // keeps its size from before the clear, so a limit clear does not re-set the first touch or
    // its time.
    if (static_cast<int64_t>(count) >= pointResetLimit_) {
        lmLog("Gestures: Point Limit Reached - Resetting Points");
        allPoints_.clear();
    }
    if (count == 0) {
        firstTouch_ = point;
        firstTouchTime_ = now();
        lmLog("Gestures: First Touch Set");
    }
    allPoints_.push_back(point);
    lastTouch_ = point;
    lastTouchTime_ = now();
    const bool recognised = recogniseShapes();
    // Shapes are judged first and the swipe is tried regardless, so one point can send both a
    // shape and a swipe before the reset.
    if ((useSwipes_ && sendSwipe()) || recognised)
        reset();
}

bool Gestures::delegateTakes(GestureComplete::Message message) const
{
    return delegate_ && (delegate_->gestureMessages() & message) != 0;
}

bool Gestures::recogniseShapes()
{
    bool recognised = false;
    // Each recogniser runs and updates its own state even when the delegate will not take its
    // message. Several shapes can be sent for one point, X first and circle last.
    if (useX_ && x_.isX(firstTouch_, lastTouch_) && delegateTakes(GestureComplete::kX)) {
        delegate_->xComplete(x_.getX());
        recognised = true;
    }
    if (useSquare_ && square_.isCompleteSquare(allPoints_, firstTouch_, lastTouch_, firstTouchTime_, lastTouchTime_) &&
        delegateTakes(GestureComplete::kSquare)) {
        delegate_->squareComplete(square_.getSquare());
        recognised = true;
    }
    if (useCircle_ && circle_.isCompleteCircle(allPoints_, firstTouch_, lastTouch_, firstTouchTime_, lastTouchTime_) &&
        delegateTakes(GestureComplete::kCircle)) {
        lmLog("Gestures: Calling Circle Complete Delegate");
        delegate_->circleComplete(circle_.getCircle());
        recognised = true;
    }
    return recognised;
}

bool Gestures::sendSwipe()
{
    struct Swipe {
        bool (Gestures::*holds)() const;
        GestureComplete::Message message;
        void (GestureComplete::*send)();
    };
    static constexpr Swipe kSwipes[] = {
        {&Gestures::isSwipeLeft, GestureComplete::kSwipeLeft, &GestureComplete::swipeLeftComplete},
        {&Gestures::isSwipeRight, GestureComplete::kSwipeRight, &GestureComplete::swipeRightComplete},
        {&Gestures::isSwipeUp, GestureComplete::kSwipeUp, &GestureComplete::swipeUpComplete},
        {&Gestures::isSwipeDown, GestureComplete::kSwipeDown, &GestureComplete::swipeDownComplete},
    };
    for (const Swipe& swipe : kSwipes) {
        if (!(this->*swipe.holds)())
            continue;
        // The first swipe that holds decides: a stroke that is both left and up, with a delegate
        // that takes only up, sends nothing.
        if (!delegateTakes(swipe.message))
            return false;
        (delegate_->*swipe.send)();
        return true;
    }
    return false;
}

bool Gestures::isSwipeLeft() const
{
    const Point left = getLeft();
    // left has the smallest x, so dx is at most 0; across is that single point's y offset, not the
    // whole stroke's spread.
    const double dx = left.x - firstTouch_.x;
    return isSwipe(dx, left.y - firstTouch_.y, swipeTolerance_);
}

bool Gestures::isSwipeRight() const
{
    const Point right = getRight();
    const double dx = firstTouch_.x - right.x;
    return isSwipe(dx, firstTouch_.y - right.y, swipeTolerance_);
}

bool Gestures::isSwipeUp() const
{
    const Point up = getUp();
    const double dy = firstTouch_.y - up.y;
    return isSwipe(dy, firstTouch_.x - up.x, swipeTolerance_);
}

bool Gestures::isSwipeDown() const
{
    const Point down = getDown();
    const double dy = down.y - firstTouch_.y;
    return isSwipe(dy, down.x - firstTouch_.x, swipeTolerance_);
}

Point Gestures::getLeft() const
{
    return furthest(allPoints_, firstTouch_, [](Point p, Point best) { return p.x < best.x; });
}

Point Gestures::getRight() const
{
    return furthest(allPoints_, firstTouch_, [](Point p, Point best) { return p.x > best.x; });
}

Point Gestures::getUp() const
{
    return furthest(allPoints_, firstTouch_, [](Point p, Point best) { return p.y > best.y; });
}

Point Gestures::getDown() const
{
    return furthest(allPoints_, firstTouch_, [](Point p, Point best) { return p.y < best.y; });
}

Point Gestures::calculateVelocity(Point p1, Point p2, double duration)
{
    const double t = duration > 0 ? duration : kShortestDuration;
    const float dx = static_cast<float>(p2.x - p1.x);
    const float dy = static_cast<float>(p2.y - p1.y);
    // Example: 10 units over 0.5 s gives 40, and over a zero duration gives 10 / 0.01 = 1000.
    return {dx / (t * t), dy / (t * t)};
}

Point Gestures::accelerationSpeed() const
{
    // Right after reset both ends are (0, 0), so the result is (0, 0).
    return calculateVelocity(firstTouch_, lastTouch_, lastTouchTime_ - firstTouchTime_);
}
