#pragma once
// Recognises an X from two successive judgements of a stroke: first its ends run across the
// diagonal one way (signs of x and y opposite), then, at the very next judgement, the other way
// (signs alike); the two lines must be of about the same length and meet about in their
// middles.

#include "gestures/GestureShapes.h"

#include <cstdint>

class XGesture {
public:
    void configure(float centerTolerance, float time);

    bool isX(Point first, Point last);
    // Moves the line state on with the current ends (see the class comment).
    void createLine();
    GestureX getX() const { return gestureX_; }

    float centerTolerance() const { return centerTolerance_; }
    void setCenterTolerance(float distance) { centerTolerance_ = distance; }
    // Kept as a tunable but not applied: the limit it stood for never rejected an X.
    float timeTolerance() const { return timeTolerance_; }
    void setTimeTolerance(float seconds) { timeTolerance_ = seconds; }

    Point firstTouch() const { return firstTouch_; }
    Point lastTouch() const { return lastTouch_; }
    // 1: waiting for the first line; 2: the first line is there; 3: both lines are there.
    int32_t count() const { return count_; }

private:
    float centerTolerance_ = 8;
    float timeTolerance_ = 10;
    GestureX gestureX_;
    Point firstTouch_;
    Point lastTouch_;
    int32_t count_ = 1;
    GestureLine line1_;
    GestureLine line2_;
};
