#pragma once
// The platform's double-precision point, size and rectangle.

#include <algorithm>

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Point PointZero{};
inline constexpr Size SizeZero{};
inline constexpr Rect RectZero{};

inline Point PointMake(double x, double y) { return {x, y}; }
inline Size SizeMake(double width, double height) { return {width, height}; }
inline Rect RectMake(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// Edges of a rectangle whose size may be negative, as the platform's helpers answer them.
inline double RectGetMinX(const Rect& r) { return std::min(r.origin.x, r.origin.x + r.size.width); }
inline double RectGetMaxX(const Rect& r) { return std::max(r.origin.x, r.origin.x + r.size.width); }
inline double RectGetMinY(const Rect& r) { return std::min(r.origin.y, r.origin.y + r.size.height); }
inline double RectGetMaxY(const Rect& r) { return std::max(r.origin.y, r.origin.y + r.size.height); }
inline double RectGetMidX(const Rect& r) { return r.origin.x + r.size.width / 2; }
inline double RectGetMidY(const Rect& r) { return r.origin.y + r.size.height / 2; }

// Closed on the low edges, open on the high ones.
inline bool RectContainsPoint(const Rect& r, const Point& p)
{
    return p.x >= RectGetMinX(r) && p.x < RectGetMaxX(r) && p.y >= RectGetMinY(r) && p.y < RectGetMaxY(r);
}
