#pragma once
// The shapes the gesture recognisers report, and the plane geometry they share. Points are in
// whatever plane the caller's touches are in.

#include "Geometry.h"

#include <optional>

struct GestureCircle {
    Point center;
    double radius = 0;
};

struct GestureSquare {
    Point center;
    double width = 0;
    double height = 0;
};

struct GestureLine {
    Point point1;
    Point point2;
};

struct GestureX {
    GestureLine line1;
    GestureLine line2;
    Point center;
};

// √((q.x − p.x)² + (q.y − p.y)²).
double gestureDistance(Point p, Point q);

// The angle between the vectors u and v in degrees (0..180). The cosine is clamped to [−1, 1],
// which rounding can leave; none when either vector has no length.
std::optional<double> gestureAngle(Point u, Point v);
