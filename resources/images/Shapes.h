#pragma once
// Shapes as signed distances (negative inside, in pixels) with the box they lie in: a fill
// turns the distance into coverage, so every edge is anti-aliased the same way.

#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

struct Shape {
    std::function<double(double x, double y)> distance;
    Box box;
};

inline Box boxAround(double left, double top, double right, double bottom)
{
    return {int(std::floor(left)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1, int(std::ceil(bottom)) + 1};
}

inline Shape roundedRect(const Rect& r, double radius)
{
    const double cx = RectGetMidX(r), cy = RectGetMidY(r);
    const double hx = r.size.width / 2 - radius, hy = r.size.height / 2 - radius;
    return {[=](double x, double y) {
                const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
                return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
            },
            boxAround(r.origin.x, r.origin.y, RectGetMaxX(r), RectGetMaxY(r))};
}

inline Shape rectangle(const Rect& r) { return roundedRect(r, 0); }

inline Shape circle(Point c, double radius)
{
    return {[=](double x, double y) { return std::hypot(x - c.x, y - c.y) - radius; },
            boxAround(c.x - radius, c.y - radius, c.x + radius, c.y + radius)};
}

// An ellipse; the distance is exact on the axes and close enough elsewhere for a one-pixel edge.
inline Shape ellipse(Point c, double rx, double ry)
{
    return {[=](double x, double y) {
                const double u = (x - c.x) / rx, v = (y - c.y) / ry;
                const double k = std::hypot(u, v);
                return (k - 1) * std::min(rx, ry);
            },
            boxAround(c.x - rx, c.y - ry, c.x + rx, c.y + ry)};
}

// A line from `a` to `b`, `width` thick, with round ends: the stroke of every look.
inline Shape segment(Point a, Point b, double width)
{
    return {[=](double x, double y) {
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy + 1e-12), 0.0, 1.0);
                return std::hypot(x - a.x - t * dx, y - a.y - t * dy) - width / 2;
            },
            boxAround(std::min(a.x, b.x) - width, std::min(a.y, b.y) - width, std::max(a.x, b.x) + width,
                      std::max(a.y, b.y) + width)};
}

// A convex polygon, corners in either turning order.
inline Shape polygon(std::vector<Point> corners)
{
    double area = 0, left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point& p = corners[i];
        const Point& q = corners[(i + 1) % corners.size()];
        area += p.x * q.y - q.x * p.y;
        left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const double turn = area > 0 ? 1 : -1;
    return {[corners, turn](double x, double y) {
                double d = -1e9;
                for (size_t i = 0; i < corners.size(); ++i) {
                    const Point& p = corners[i];
                    const Point& q = corners[(i + 1) % corners.size()];
                    const double ex = q.x - p.x, ey = q.y - p.y, length = std::hypot(ex, ey);
                    d = std::max(d, turn * ((x - p.x) * ey - (y - p.y) * ex) / length);
                }
                return d;
            },
            boxAround(left, top, right, bottom)};
}

// The outline of a shape, `width` thick, centred on its edge.
inline Shape ring(const Shape& shape, double width)
{
    const Box b = shape.box;
    return {[=](double x, double y) { return std::abs(shape.distance(x, y)) - width / 2; },
            {b.left - int(width), b.top - int(width), b.right + int(width), b.bottom + int(width)}};
}

inline Shape unite(const Shape& a, const Shape& b)
{
    return {[=](double x, double y) { return std::min(a.distance(x, y), b.distance(x, y)); },
            {std::min(a.box.left, b.box.left), std::min(a.box.top, b.box.top), std::max(a.box.right, b.box.right),
             std::max(a.box.bottom, b.box.bottom)}};
}

inline Shape subtract(const Shape& a, const Shape& b)
{
    return {[=](double x, double y) { return std::max(a.distance(x, y), -b.distance(x, y)); }, a.box};
}

// An arrow from `tail` to `tip`: a shaft and a triangular head.
inline Shape arrow(Point tail, Point tip, double width, double head)
{
    const double dx = tip.x - tail.x, dy = tip.y - tail.y, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const Point base{tip.x - ux * head, tip.y - uy * head};
    const Shape triangle = polygon({tip, {base.x - uy * head * 0.7, base.y + ux * head * 0.7},
                                    {base.x + uy * head * 0.7, base.y - ux * head * 0.7}});
    return unite(segment(tail, base, width), triangle);
}
