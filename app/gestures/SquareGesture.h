#pragma once
// Recognises a closed four-cornered stroke: its ends meet, it was quick, the four corners found
// as the points furthest out diagonally line up with each other, and opposite sides are of
// about the same length.

#include "gestures/GestureShapes.h"

#include <vector>

class SquareGesture {
public:
    void configure(float closure, float time, float straightness, float squareness);

    // Whether `points` (the stroke so far, in order, `first` and `last` its ends) form a square.
    bool isCompleteSquare(const std::vector<Point>& points, Point first, Point last, double firstTime,
                          double lastTime);
    // The last square recognised. Its centre is half its width and half its height, not the
    // middle of its corners.
    GestureSquare getSquare() const { return gestureSquare_; }

    float squareClosureTolerance() const { return squareClosureTolerance_; }
    void setSquareClosureTolerance(float distance) { squareClosureTolerance_ = distance; }
    float timeTolerance() const { return timeTolerance_; }
    void setTimeTolerance(float seconds) { timeTolerance_ = seconds; }
    float straightnessTolerance() const { return straightnessTolerance_; }
    void setStraightnessTolerance(float distance) { straightnessTolerance_ = distance; }
    float squarenessTolerance() const { return squarenessTolerance_; }
    void setSquarenessTolerance(float distance) { squarenessTolerance_ = distance; }

    Point firstTouch() const { return firstTouch_; }
    Point lastTouch() const { return lastTouch_; }
    double firstTouchTime() const { return firstTouchTime_; }
    double lastTouchTime() const { return lastTouchTime_; }

private:
    // A: smaller x, larger y; B: larger x, larger y; C: smaller x, smaller y; D: larger x,
    // smaller y.
    struct Corners {
        Point a, b, c, d;
    };
    Corners findCorners(const std::vector<Point>& points) const;
    bool isStraight(const Corners& corners) const;

    float squareClosureTolerance_ = 20;
    float timeTolerance_ = 20;
    float straightnessTolerance_ = 80;
    float squarenessTolerance_ = 80;
    GestureSquare gestureSquare_;
    Point firstTouch_;
    Point lastTouch_;
    double firstTouchTime_ = 0;
    double lastTouchTime_ = 0;
};
