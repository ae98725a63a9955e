#pragma once
// Recognises a closed, roughly round stroke: its ends meet, it took little time, every point
// lies in a band around the centre of the stroke's bounding box, and the angle from the first
// point turns back only once (up to the overlap at the end).

#include "gestures/GestureShapes.h"

#include <vector>

class CircleGesture {
public:
    void configure(float closureDistance, float time, float radiusVariance, float overlap);

    // Whether `points` (the stroke so far, in order) close into a circle. Only the stroke is
    // judged; the point count it needs is that of the previous call's stroke, which is the
    // collector's own array, and so 0 on the very first call.
    bool isCompleteCircle(const std::vector<Point>& points, Point first, Point last, double firstTime,
                          double lastTime);
    // The bounding box's centre and the distance to the first point, in single precision.
    void createCircle(const std::vector<Point>& points);
    GestureCircle getCircle() const { return completeCircle_; }

    float circleClosureDistanceVariance() const { return circleClosureDistanceVariance_; }
    void setCircleClosureDistanceVariance(float distance) { circleClosureDistanceVariance_ = distance; }
    float maximumCircleTime() const { return maximumCircleTime_; }
    void setMaximumCircleTime(float seconds) { maximumCircleTime_ = seconds; }
    // Used as a plain factor of the radius, so 45 accepts nearly everything.
    float radiusVariancePercent() const { return radiusVariancePercent_; }
    void setRadiusVariancePercent(float factor) { radiusVariancePercent_ = factor; }
    float overlapTolerance() const { return overlapTolerance_; }
    void setOverlapTolerance(float points) { overlapTolerance_ = points; }

    Point firstTouch() const { return firstTouch_; }
    Point lastTouch() const { return lastTouch_; }
    double firstTouchTime() const { return firstTouchTime_; }
    double lastTouchTime() const { return lastTouchTime_; }

private:
    // Step 6: the radius band and the angle that may turn back once.
    bool followsCircle(const std::vector<Point>& points, size_t count) const;

    float circleClosureDistanceVariance_ = 80;
    float maximumCircleTime_ = 20;
    float radiusVariancePercent_ = 45;
    float overlapTolerance_ = 30;
    GestureCircle completeCircle_;
    Point firstTouch_;
    Point lastTouch_;
    double firstTouchTime_ = 0;
    double lastTouchTime_ = 0;
    bool judgedBefore_ = false;
};
