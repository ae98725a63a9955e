/*
 * Checks the affine transform helpers on worked numbers. It covers the order in which composed
 * steps act on a point, inversion, the bounding box of a transformed rect, and the 4 × 4 matrix
 * handed to GL. Exact results are compared exactly, and results that pass through trigonometry use
 * small tolerances.
 */
#include "support/lmAffineTransform.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

void expectNear(const AffineTransform& actual, const AffineTransform& expected)
{
    // All six coefficients are compared with the same absolute tolerance.
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.c, expected.c, 1e-12);
    EXPECT_NEAR(actual.d, expected.d, 1e-12);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-12);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-12);
}

TEST(AffineTransform, NewStepsActOnPointsBeforeTheExistingOnes)
{
    // Translate, then scale: the scale acts first, so (1, 1) -> (2, 3) -> (12, 23).
    AffineTransform t = AffineTransformScale(AffineTransformMakeTranslation(10, 20), 2, 3);
    Point p = PointApplyAffineTransform({1, 1}, t);
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);

    // Rotation by +90 degrees is counter-clockwise with y up.
    Point r = PointApplyAffineTransform({1, 0}, AffineTransformRotate(AffineTransformIdentity, std::numbers::pi / 2));
    EXPECT_NEAR(r.x, 0, 1e-15);
    EXPECT_NEAR(r.y, 1, 1e-15);

    // Translating a rotated transform moves the point before the rotation.
    Point q = PointApplyAffineTransform({0, 0}, AffineTransformTranslate(AffineTransformMakeRotation(std::numbers::pi), 1, 0));
    EXPECT_NEAR(q.x, -1, 1e-15);
    EXPECT_NEAR(q.y, 0, 1e-15);
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond)
{
    AffineTransform scale = AffineTransformMakeScale(2, 2);
    AffineTransform move = AffineTransformMakeTranslation(5, 0);
    // Concat(scale, move) scales first: (1, 1) becomes (2, 2), then (7, 2). Swapped, (1, 1) first
    // moves to (6, 1), then scales to (12, 2).
    Point p = PointApplyAffineTransform({1, 1}, AffineTransformConcat(scale, move));
    EXPECT_DOUBLE_EQ(p.x, 7);
    EXPECT_DOUBLE_EQ(p.y, 2);
    p = PointApplyAffineTransform({1, 1}, AffineTransformConcat(move, scale));
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 2);
}

TEST(AffineTransform, InvertUndoesAndLeavesASingularMatrixUnchanged)
{
    AffineTransform t = AffineTransformMake(2, 1, -1, 3, 7, -4);
    // The product with the inverse must be the identity within rounding.
    expectNear(AffineTransformConcat(t, AffineTransformInvert(t)), AffineTransformIdentity);

    AffineTransform singular = AffineTransformMake(1, 2, 2, 4, 5, 6);
    // The determinant 1 × 4 - 2 × 2 is zero, so there is no inverse and the input comes back
    // unchanged.
    EXPECT_EQ(AffineTransformInvert(singular), singular);
}

TEST(AffineTransform, RectAnswersTheBoxAroundTheTransformedCorners)
{
    // Rotating by 90 degrees takes the corners to (0, 0), (0, 10), (-20, 0) and (-20, 10), whose
    // box starts at (-20, 0) and is 20 wide and 10 high.
    Rect rotated = RectApplyAffineTransform(RectMake(0, 0, 10, 20), AffineTransformMakeRotation(std::numbers::pi / 2));
    EXPECT_NEAR(rotated.origin.x, -20, 1e-12);
    EXPECT_NEAR(rotated.origin.y, 0, 1e-12);
    EXPECT_NEAR(rotated.size.width, 20, 1e-12);
    EXPECT_NEAR(rotated.size.height, 10, 1e-12);

    // A negative size is measured from its true corners.
    Rect flipped = RectApplyAffineTransform(RectMake(10, 10, -4, -2), AffineTransformMakeTranslation(1, 1));
    // The corners span x 6..10 and y 8..10; moved by 1, they give the box (7, 9, 4, 2).
    EXPECT_EQ(flipped, RectMake(7, 9, 4, 2));
}

TEST(AffineTransform, GLFormIsColumnMajor)
{
    GLfloat m[16];
    lmAffineToGL(AffineTransformMake(1, 2, 3, 4, 5, 6), m);
    // The columns hold (a, b), (c, d), the unchanged z axis and (tx, ty), with the 1 in the last
    // place of the final column.
    const GLfloat expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
}

} // namespace
