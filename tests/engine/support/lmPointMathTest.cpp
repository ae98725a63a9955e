/*
 * Checks the 2D point helpers on small hand-worked values, including the cases where they return
 * NaN, clamp an out-of-range value, or leave output arguments alone.
 */
#include "support/lmPointMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

TEST(PointMath, LengthDistanceAngle)
{
    EXPECT_EQ(lmPointLength({3, 4}), 5.0);
    EXPECT_EQ(lmPointLength({0, 0}), 0.0);
    EXPECT_EQ(lmPointDistance({1, 1}, {4, 5}), 5.0);
    EXPECT_FLOAT_EQ(lmPointToAngle({0, 1}), std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(lmPointToAngle({-1, 0}), std::numbers::pi_v<float>);
    // The length goes through a float: 0.1 is not representable, so this is the float answer.
    EXPECT_EQ(lmPointLength({0.1, 0}), static_cast<double>(std::sqrt(static_cast<float>(0.1 * 0.1))));
    // A zero vector normalizes to NaN in both coordinates.
    Point n = lmPointNormalize({0, 0});
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y));
    Point unit = lmPointNormalize({3, 4});
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
}

TEST(PointMath, Lerp)
{
    const Point a{1, 2}, b{5, 10};
    EXPECT_EQ(lmPointLerp(a, b, 0), a);
    EXPECT_EQ(lmPointLerp(a, b, 1), b);
    EXPECT_EQ(lmPointLerp(a, b, 0.5f), (Point{3, 6}));
}

TEST(PointMath, Clamp)
{
    struct Case { float value, bound1, bound2, expected; };
    // The bounds may come in either order, and a value equal to a bound comes back unchanged.
    const Case cases[] = {{5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lmClampf(c.value, c.bound1, c.bound2), c.expected) << c.value << " in " << c.bound1 << ".." << c.bound2;
    // A NaN value comes out as the upper bound, 10.
    EXPECT_EQ(lmClampf(NAN, 0, 10), 10.f);
    EXPECT_EQ(lmPointCompMult({2, 3}, {4, 5}), (Point{8, 15}));
}

TEST(PointMath, RotateAboutPivot)
{
    // (2,1) lies one unit right of the pivot (1,1); a quarter turn puts it one unit above, at
    // (1,2).
    Point r = lmPointRotateByAngle({2, 1}, {1, 1}, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(r.x, 1, 1e-6);
    EXPECT_NEAR(r.y, 2, 1e-6);
}

TEST(PointMath, LineIntersection)
{
    struct Case { Point A, B, C, D; bool hit; float S, T; };
    // NaN in S and T means the parameters are not checked. Crossing diagonals meet halfway along
    // both segments, parallel lines miss, and collinear lines report a hit. A zero-length segment
    // reports no hit and leaves S and T at the sentinel -7.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, NAN, NAN},  // parallel
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, true, NAN, NAN},   // collinear
        {{0, 0}, {0, 0}, {2, 0}, {3, 0}, false, -7, -7},    // degenerate: S, T untouched
    };
    for (const Case& c : cases) {
        float S = -7, T = -7;
        EXPECT_EQ(lmPointLineIntersect(c.A, c.B, c.C, c.D, &S, &T), c.hit);
        if (!std::isnan(c.S)) {
            EXPECT_FLOAT_EQ(S, c.S);
            EXPECT_FLOAT_EQ(T, c.T);
        }
    }
}

} // namespace
