/*
 * Tests the parallax node, which keeps a record (a CGPointObject holding ratio, offset and child)
 * for each child added through its four-argument addChild, and moves those children when it is
 * visited. Each ParallaxNodeTest case starts from a fresh node built in SetUp, and addLayer adds
 * an empty child to it. The expected positions show two rules. Adding places a child at node
 * position × ratio + offset. A visit that lays the children out sets each one to absolute position
 * × ratio − absolute position + offset. The last test checks that a record does not keep its child
 * alive.
 */
#include "content/parallax/CGPointObject.h"
#include "content/parallax/LMParallaxNode.h"

#include "GLTestFixture.h"
#include "Lifetime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ParallaxNodeTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        parallax = LMParallaxNode::node();
    }

    // The local reference ends when this returns, so the returned raw pointer stays usable only
    // while the parallax node holds the child.
    LMNode* addLayer(Point ratio, Point offset, int64_t z = 0)
    {
        LMRef<LMNode> child = LMNode::node();
        parallax->addChild(child.get(), z, ratio, offset);
        return child.get();
    }

    LMRef<LMParallaxNode> parallax;
};

TEST_F(ParallaxNodeTest, ChildrenFollowTheNodeByTheirRatio)
{
    LMNode* fixed = addLayer(PointMake(0, 0), PointMake(5, 6));
    LMNode* half = addLayer(PointMake(0.5, 0.5), PointMake(0, 0));
    LMNode* whole = addLayer(PointMake(1, 1), PointMake(7, 8));
    LMNode* mixed = addLayer(PointMake(2, 0.25), PointMake(1, -1));

    // Worked example for the second step, with the node at (100, 40): mixed has ratio (2, 0.25)
    // and offset (1, −1), so x = 100 × 2 − 100 + 1 = 101 and y = 40 × 0.25 − 40 − 1 = −31; ratio 1
    // always leaves just the offset, and ratio 0 cancels the node's movement entirely.
    const struct {
        Point node;
        Point fixed, half, whole, mixed;
    } steps[] = {
        {{0, 0}, {5, 6}, {0, 0}, {7, 8}, {1, -1}},
        {{100, 40}, {-95, -34}, {-50, -20}, {7, 8}, {101, -31}},
        {{-20, 8}, {25, -2}, {10, -4}, {7, 8}, {-19, -7}},
    };
    for (const auto& step : steps) {
        parallax->setPosition(step.node);
        parallax->visit();
        EXPECT_EQ(fixed->position(), step.fixed) << step.node.x;
        EXPECT_EQ(half->position(), step.half) << step.node.x;
        EXPECT_EQ(whole->position(), step.whole) << step.node.x;
        EXPECT_EQ(mixed->position(), step.mixed) << step.node.x;
    }
}

TEST_F(ParallaxNodeTest, AddingPlacesTheChildByTheNodePosition)
{
    parallax->setPosition(PointMake(10, 20));
    LMRef<LMNode> child = LMNode::node();
    child->setTag(9);
    parallax->addChild(child.get(), 3, PointMake(0.5, 2), PointMake(1, 1));
    // At add time nothing is subtracted: (10 × 0.5 + 1, 20 × 2 + 1) = (6, 41).
    EXPECT_EQ(child->position(), PointMake(6, 41));
    EXPECT_EQ(child->parent(), parallax.get());
    EXPECT_EQ(child->zOrder(), 3);
    EXPECT_EQ(parallax->getChildByTag(9), child.get());
}

TEST_F(ParallaxNodeTest, FirstVisitLaysOutEvenAtTheOrigin)
{
    LMNode* child = addLayer(PointMake(0.5, 0.5), PointMake(3, 4));
    child->setPosition(PointMake(99, 99));
    // The node is still at the origin, so (3, 4) = 0 × 0.5 − 0 + offset shows that the first visit
    // lays out even without any movement.
    parallax->visit();
    EXPECT_EQ(child->position(), PointMake(3, 4));
    // Unmoved: later visits leave the children alone.
    child->setPosition(PointMake(99, 99));
    parallax->visit();
    EXPECT_EQ(child->position(), PointMake(99, 99));
}

TEST_F(ParallaxNodeTest, AncestorsMoveTheChildrenToo)
{
    LMRef<LMNode> world = LMNode::node();
    world->setPosition(PointMake(30, 10));
    world->addChild(parallax.get());
    parallax->setPosition(PointMake(10, 10));
    LMNode* half = addLayer(PointMake(0.5, 0.5), PointMake(0, 0));
    // The absolute position adds the ancestor's position: (30 + 10, 10 + 10).
    EXPECT_EQ(parallax->absolutePosition_(), PointMake(40, 20));
    world->visit();
    // Layout uses the absolute position, not the local one: 40 × 0.5 − 40 = −20 and 20 × 0.5 − 20
    // = −10; moving only the ancestor to x 50 gives absolute x 60, and 60 × 0.5 − 60 = −30.
    EXPECT_EQ(half->position(), PointMake(-20, -10));
    world->setPosition(PointMake(50, 10));
    world->visit();
    EXPECT_EQ(half->position(), PointMake(-30, -10));
}

TEST_F(ParallaxNodeTest, RecordsGrowAndFollowRemovals)
{
    LMNode* children[6];
    for (LMNode*& child : children)
        child = addLayer(PointMake(1, 1), PointMake(0, 0));
    EXPECT_EQ(parallax->parallaxArray()->count, 6u);
    // Six records have grown the array to a capacity of 10, and the records stay in the order the
    // children were added.
    EXPECT_EQ(parallax->parallaxArray()->capacity, 10u);

    // Removing the second child drops its record and shifts the later ones down without reordering
    // them.
    parallax->removeChild(children[1], true);
    ASSERT_EQ(parallax->parallaxArray()->count, 5u);
    const LMNode* expected[] = {children[0], children[2], children[3], children[4], children[5]};
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<CGPointObject*>(parallax->parallaxArray()->objects[i])->child(), expected[i]);

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parallax->parallaxArray()->count, 0u);
    EXPECT_EQ(parallax->children() ? parallax->children()->count() : 0u, 0u);
    // Nothing left to lay out.
    parallax->setPosition(PointMake(5, 5));
    // With no records left, this visit of a moved node has nothing to reposition; the test only
    // needs it to complete.
    parallax->visit();
}

TEST_F(ParallaxNodeTest, PlainAddChildIsRefused)
{
    LMRef<LMNode> child = LMNode::node();
    // Both inherited addChild forms assert, and so does a null child with the full form; none of
    // the three calls leaves a record behind.
    EXPECT_LM_ASSERT(parallax->addChild(child.get(), 0, 1), "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    EXPECT_LM_ASSERT(parallax->addChild(child.get()), "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    EXPECT_LM_ASSERT(parallax->addChild(nullptr, 0, PointMake(1, 1), PointMake(0, 0)), "Argument must be non-nil");
    EXPECT_EQ(parallax->parallaxArray()->count, 0u);
}

// Combines LMNode with Mortal so that the lifetime check at the end of the next test can be
// applied to a node.
class MortalNode : public LMNode, public Mortal {
public:
    static LMRef<MortalNode> make() { return lmInit(new MortalNode, [](MortalNode& node) { return node.init(); }); }
};

TEST(CGPointObjectTest, HoldsRatioOffsetAndChild)
{
    // A fresh record holds the given ratio and offset, and no child.
    LMRef<CGPointObject> record = CGPointObject::pointWithCGPoint(PointMake(0.5, 2), PointMake(3, 4));
    EXPECT_EQ(record->ratio(), PointMake(0.5, 2));
    EXPECT_EQ(record->offset(), PointMake(3, 4));
    EXPECT_EQ(record->child(), nullptr);
    LMRef<MortalNode> child = MortalNode::make();
    record->setChild(child.get());
    EXPECT_EQ(record->child(), child.get());
    // From here on the record's pointer is only kept, never reached through.
    EXPECT_TRUE(endsWhenReleased(child)) << "a record does not keep its child";
}

} // namespace
