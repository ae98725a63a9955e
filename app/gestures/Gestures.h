#pragma once
// The shared collector of a stroke's touch points. After each point it asks the shape
// recognisers that are switched on (by default only the four swipes) whether the stroke so far
// is their shape, tells the delegate, and starts a new stroke once a shape was recognised.
// Times come from the main run loop's clock. Main thread only.

#include "gestures/CircleGesture.h"
#include "gestures/GestureComplete.h"
#include "gestures/SquareGesture.h"
#include "gestures/XGesture.h"

#include "LMObject.h"

#include <cstdint>
#include <vector>

class Gestures : public LMObject {
public:
    // Made on first use, under a lock.
    static Gestures& sharedGestures();
    // Forgets the shared instance; the next call makes a fresh one with the defaults.
    static void purgeSharedGestures();

    void addPoint(Point point);
    // An empty stroke: both ends (0, 0), both times now.
    void reset();
    void configure(bool checkCircle, bool checkSquare, bool checkX, bool checkSwipes, int32_t resetLimit);

    // A stroke that went at least `swipeTolerance` one way and stayed within it across.
    bool isSwipeLeft() const;
    bool isSwipeRight() const;
    // Toward larger y.
    bool isSwipeUp() const;
    bool isSwipeDown() const;
    // The stored point furthest that way (the first one on a tie); the first touch when no
    // stored point lies beyond it. Up is the largest y.
    Point getLeft() const;
    Point getRight() const;
    Point getUp() const;
    Point getDown() const;

    // The difference over the squared duration; a duration that is not positive counts as 0.1 s.
    static Point calculateVelocity(Point p1, Point p2, double duration);
    // From the first to the last touch.
    Point accelerationSpeed() const;

    CircleGesture& circle() { return circle_; }
    XGesture& x() { return x_; }
    SquareGesture& square() { return square_; }
    const std::vector<Point>& points() const { return allPoints_; }
    Point firstTouch() const { return firstTouch_; }
    Point lastTouch() const { return lastTouch_; }
    double firstTouchTime() const { return firstTouchTime_; }
    double lastTouchTime() const { return lastTouchTime_; }
    // Not retained.
    GestureComplete* delegate() const { return delegate_; }
    void setDelegate(GestureComplete* delegate) { delegate_ = delegate; }
    int32_t swipeTolerance() const { return swipeTolerance_; }
    void setSwipeTolerance(int32_t tolerance) { swipeTolerance_ = tolerance; }
    int32_t pointResetLimit() const { return pointResetLimit_; }
    void setPointResetLimit(int32_t limit) { pointResetLimit_ = limit; }
    bool useX() const { return useX_; }
    void setUseX(bool use) { useX_ = use; }
    bool useCircle() const { return useCircle_; }
    void setUseCircle(bool use) { useCircle_ = use; }
    bool useSquare() const { return useSquare_; }
    void setUseSquare(bool use) { useSquare_ = use; }
    bool useSwipes() const { return useSwipes_; }
    void setUseSwipes(bool use) { useSwipes_ = use; }

private:
    Gestures();
    // Whether the delegate takes `message`.
    bool delegateTakes(GestureComplete::Message message) const;
    // Steps 5 to 7: the shapes; true when one was recognised and sent.
    bool recogniseShapes();
    // The first swipe that holds and that the delegate takes is sent; true then.
    bool sendSwipe();

    CircleGesture circle_;
    XGesture x_;
    SquareGesture square_;
    std::vector<Point> allPoints_;
    Point firstTouch_;
    Point lastTouch_;
    double firstTouchTime_ = 0;
    double lastTouchTime_ = 0;
    GestureComplete* delegate_ = nullptr;
    int32_t swipeTolerance_ = 40;
    int32_t pointResetLimit_ = 10;
    bool useSwipes_ = true;
    bool useSquare_ = false;
    bool useCircle_ = false;
    bool useX_ = false;
};
