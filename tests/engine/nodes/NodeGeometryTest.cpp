/*
 * Checks LMNode geometry. It covers the node-to-parent transform and its inverse over a table of
 * cases, bounding boxes, when cached transforms are marked dirty, conversion between points and
 * pixels under a content scale, conversion through a chain of ancestors, and touch and window
 * conversion through the replaceable director hooks. The fixture resets the global content scale
 * and the director hooks after every test, since several tests change them. The log vector is only
 * for RecordingNode instances.
 */
#include "../Recording.h"
#include "TestSupport.h"
#include "files/lmContentScale.h"
#include "nodes/LMDirectorHooks.h"
#include "touch/Touch.h"

#include <gtest/gtest.h>

namespace {

class NodeGeometry : public ::testing::Test {
protected:
    void TearDown() override
    {
        lmContentScaleFactor = 1;
        lmDirectorHooks() = {};
    }
    std::vector<std::string> log;
};

// The 1e-5 tolerance absorbs float error from the trigonometry in rotation and skew.
void expectPointNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
}

void expectRectNear(Rect actual, Rect expected)
{
    expectPointNear(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-5);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-5);
}

// One table row sets every transform input of a node and gives a node point with the parent point
// it must map to.
struct TransformCase {
    const char* name;
    Point position;
    Point anchor;
    Size size;
    bool relativeAnchor;
    float rotation;
    float scaleX, scaleY;
    float skewX, skewY;
    Point nodePoint;
    Point parentPoint;
};

// A node point maps to position + rotate(skew(scale(point - anchor))), plus the anchor when
// the anchor is not relative; rotation is clockwise.
const TransformCase kTransformCases[] = {
    {"relative anchor", {10, 20}, {0.5, 0.5}, {100, 50}, true, 0, 1, 1, 0, 0, {0, 0}, {-40, -5}},
    {"anchor not relative", {10, 20}, {0.5, 0.5}, {100, 50}, false, 0, 1, 1, 0, 0, {0, 0}, {10, 20}},
    {"rotation 90 is clockwise", {0, 0}, {0, 0}, {0, 0}, true, 90, 1, 1, 0, 0, {1, 0}, {0, -1}},
    {"scale after position", {5, 5}, {0, 0}, {0, 0}, true, 0, 2, 3, 0, 0, {1, 1}, {7, 8}},
    {"scale about the anchor", {0, 0}, {0.5, 0.5}, {10, 10}, true, 0, 2, 2, 0, 0, {10, 10}, {10, 10}},
    {"scale before rotation", {0, 0}, {0, 0}, {0, 0}, true, 90, 2, 1, 0, 0, {1, 0}, {0, -2}},
    {"skew x", {0, 0}, {0, 0}, {0, 0}, true, 0, 1, 1, 45, 0, {0, 1}, {1, 1}},
    {"skew y", {0, 0}, {0, 0}, {0, 0}, true, 0, 1, 1, 0, 45, {1, 0}, {1, 1}},
    {"scale before skew", {0, 0}, {0, 0}, {0, 0}, true, 0, 1, 2, 45, 0, {0, 1}, {2, 2}},
    {"skew y then position", {10, 0}, {0, 0}, {0, 0}, true, 0, 1, 1, 0, 45, {1, 0}, {11, 1}},
    {"skew x then position", {0, 5}, {0, 0}, {0, 0}, true, 0, 1, 1, 45, 0, {0, 2}, {2, 7}},
    {"skew x then rotation", {0, 0}, {0, 0}, {0, 0}, true, 90, 1, 1, 45, 0, {0, 1}, {1, -1}},
    {"skew y 30 then rotation -90", {0, 0}, {0, 0}, {0, 0}, true, -90, 1, 1, 0, 30, {2, 0}, {-1.1547005, 2}},
    {"uneven scale then skew y", {0, 0}, {0, 0}, {0, 0}, true, 0, 2, 3, 0, 45, {1, 1}, {2, 5}},
    {"skew about the anchor", {10, 10}, {0.5, 0.5}, {4, 2}, true, 0, 1, 1, 45, 0, {4, 2}, {13, 11}},
    {"skew, anchor not relative", {10, 10}, {0.5, 0.5}, {4, 2}, false, 0, 1, 1, 45, 0, {4, 2}, {15, 12}},
    {"anchor, scale, skew, rotation, position", {10, 20}, {0.5, 0}, {2, 4}, true, 90, 2, 1, 45, 0, {2, 4}, {14, 14}},
    {"rotation about the anchor", {50, 50}, {0.5, 0.5}, {20, 10}, true, 180, 1, 1, 0, 0, {20, 10}, {40, 45}},
};

TEST_F(NodeGeometry, NodeToParentTransformTable)
{
    // Trace of "relative anchor": the anchor in points is (0.5 × 100, 0.5 × 50) = (50,25), so
    // (0,0) − (50,25) + (10,20) = (−40,−5). Without a relative anchor, the anchor is added back
    // and the result is (10,20).
    for (const TransformCase& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        LMRef<LMNode> node = LMNode::node();
        node->setPosition(c.position);
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setIsRelativeAnchorPoint(c.relativeAnchor);
        node->setRotation(c.rotation);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        expectPointNear(PointApplyAffineTransform(c.nodePoint, node->nodeToParentTransform()), c.parentPoint);
        // Mapping the expected parent point back checks the inverse cache against the same row.
        expectPointNear(PointApplyAffineTransform(c.parentPoint, node->parentToNodeTransform()), c.nodePoint);
    }
}

TEST_F(NodeGeometry, BoundingBoxFollowsTheAnchorMode)
{
    LMRef<LMNode> node = LMNode::node();
    node->setPosition({10, 20});
    node->setAnchorPoint({0.5, 0.5});
    node->setContentSize({100, 50});
    // With a relative anchor the box's origin is the position minus the anchor, (10 − 50, 20 −
    // 25).
    expectRectNear(node->boundingBox(), RectMake(-40, -5, 100, 50));
    node->setIsRelativeAnchorPoint(false);
    expectRectNear(node->boundingBox(), RectMake(10, 20, 100, 50));
    node->setRotation(90);
    // A 90° turn about the anchor (60,45) swaps the box to 50×100, still centred there, so its
    // origin is (60 − 25, 45 − 50) = (35,−5).
    expectRectNear(node->boundingBox(), RectMake(35, -5, 50, 100));
}

TEST_F(NodeGeometry, CachesAreInvalidatedOnlyByRealChanges)
{
    LMRef<RecordingNode> node = RecordingNode::named(&log, "n");
    node->setAnchorPoint({0.5, 0.5});
    node->setContentSize({10, 10});
    node->nodeToParentTransform();
    node->parentToNodeTransform();
    // Computing both transforms clears both cached flags.
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_FALSE(node->isInverseDirty());

    // Setting the same anchor and size again, and changing only vertexZ, must leave both caches
    // clean. Only a real change to the 2D transform inputs dirties them.
    node->setAnchorPoint({0.5, 0.5});
    node->setContentSize({10, 10});
    node->setVertexZ(3);
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_FALSE(node->isInverseDirty());

    node->setAnchorPoint({0, 0});
    // A real change dirties the forward, inverse and GL transforms together.
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->isInverseDirty());
    EXPECT_TRUE(node->isTransformGLDirty());
    expectPointNear(PointApplyAffineTransform({0, 0}, node->nodeToParentTransform()), {0, 0});
}

TEST_F(NodeGeometry, AnchorInPixelsFollowsSizeAndAnchor)
{
    LMRef<LMNode> node = LMNode::node();
    node->setAnchorPoint({0.25, 0.5});
    node->setContentSize({40, 10});
    // Anchor in pixels is anchor × size: (0.25 × 40, 0.5 × 10) = (10,5). At factor 1, a pixel size
    // of 80×20 gives (20,10).
    expectPointNear(node->anchorPointInPixels(), {10, 5});
    node->setContentSizeInPixels({80, 20});
    expectPointNear(node->anchorPointInPixels(), {20, 10});
}

TEST_F(NodeGeometry, ContentScaleTwoKeepsPixelsAndPoints)
{
    lmContentScaleFactor = 2;
    LMRef<LMNode> node = LMNode::node();
    node->setPosition({10, 10});
    // At factor 2 the stored pixel position is doubled, while world and node conversions stay in
    // points.
    expectPointNear(node->positionInPixels(), {20, 20});
    expectPointNear(node->convertToWorldSpace({0, 0}), {10, 10});
    expectPointNear(node->convertToNodeSpace({10, 10}), {0, 0});

    node->setPositionInPixels({30, 4});
    // Pixel values are halved back into points: 30 / 2 = 15 and 4 / 2 = 2.
    expectPointNear(node->position(), {15, 2});
    node->setContentSize({5, 6});
    EXPECT_EQ(node->contentSizeInPixels(), SizeMake(10, 12));
    node->setContentSizeInPixels({8, 8});
    EXPECT_EQ(node->contentSize(), SizeMake(4, 4));
    expectRectNear(node->boundingBox(), RectMake(15, 2, 4, 4));
    node->setVertexZ(3);
    EXPECT_FLOAT_EQ(node->vertexZ(), 3);
}

TEST_F(NodeGeometry, WorldConversionsComposeEveryAncestor)
{
    LMRef<LMNode> root = LMNode::node();
    LMRef<LMNode> middle = LMNode::node();
    LMRef<LMNode> leaf = LMNode::node();
    root->addChild(middle.get());
    middle->addChild(leaf.get());
    root->setPosition({100, 0});
    middle->setScale(2);
    middle->setRotation(90);
    leaf->setPosition({5, 0});
    leaf->setAnchorPoint({0.5, 0.5});
    leaf->setContentSize({4, 2});

    // leaf point (2, 1) is its anchor, at (5, 0) in middle; middle scales then turns clockwise.
    expectPointNear(leaf->convertToWorldSpace({2, 1}), {100, -10});
    // Trace: (2,1) is the leaf's anchor, at (5,0) in middle. Scaling by 2 gives (10,0), the
    // clockwise turn gives (0,−10), and root's position gives (100,−10). The inverse walk returns
    // (2,1).
    expectPointNear(leaf->convertToNodeSpace({100, -10}), {2, 1});
    // The AR variants measure from the anchor, so (0,0) relative to the anchor is the same point
    // as (2,1) above.
    expectPointNear(leaf->convertToWorldSpaceAR({0, 0}), {100, -10});
    expectPointNear(leaf->convertToNodeSpaceAR({100, -10}), {0, 0});
}

TEST_F(NodeGeometry, TouchLocationsGoThroughTheDirector)
{
    // Both hooks flip y inside a 480-high view, so they are each other's inverse.
    lmDirectorHooks().convertToGL = [](Point p) { return PointMake(p.x, 480 - p.y); };
    lmDirectorHooks().convertToUI = [](Point p) { return PointMake(p.x, 480 - p.y); };
    LMRef<LMNode> node = LMNode::node();
    node->setPosition({10, 10});
    node->setAnchorPoint({0.5, 0.5});
    node->setContentSize({20, 20});
    node->setIsRelativeAnchorPoint(false);

    LMRef<Touch> touch = Touch::touchInView(nullptr, {15, 460});
    // The touch (15,460) becomes GL (15,20). The node sits at (10,10) with its anchor not
    // relative, so node space is (5,10), and subtracting the anchor (10,10) gives (−5,0).
    expectPointNear(node->convertTouchToNodeSpace(touch.get()), {5, 10});
    expectPointNear(node->convertTouchToNodeSpaceAR(touch.get()), {-5, 0});
    expectPointNear(node->convertToWindowSpace({5, 10}), {15, 460});

    lmDirectorHooks() = {};
    // Once the hooks are cleared, the window conversion gives (0,0), as expected here.
    expectPointNear(node->convertToWindowSpace({5, 10}), {0, 0});
}

TEST_F(NodeGeometry, ScaleNeedsEqualScales)
{
    CaptureLog quiet;
    LMRef<LMNode> node = LMNode::node();
    node->setScale(3);
    EXPECT_FLOAT_EQ(node->scale(), 3);
    node->setScaleY(2);
    // scale() has a single answer only while scaleX equals scaleY. Otherwise it asserts with this
    // text.
    EXPECT_LM_ASSERT(node->scale(), "LMNode#scale. ScaleX != ScaleY. Don't know which one to return");
}

TEST_F(NodeGeometry, DescriptionNamesClassAndTag)
{
    LMRef<LMNode> node = LMNode::node();
    node->setTag(7);
    std::string text = node->description();
    // rfind starting at position 0 succeeds only when the text begins with the prefix.
    EXPECT_EQ(text.rfind("<LMNode = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | Tag = 7>"), std::string::npos) << text;
}

} // namespace
