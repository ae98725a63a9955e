/*
 * Tests LMFollow, which is run on a layer node and moves that layer so that its child hero appears
 * where the window needs it. The fixture's window is 48 x 32 points; followAt places the hero,
 * steps the follow once and returns the layer's position. Cases cover no bounds, a world narrower
 * than the window on one axis, a world smaller on both, copies and a followed node that is not
 * running.
 */
#include "../director/DirectorFixture.h"

#include "actions/LMFollow.h"
#include "nodes/LMNode.h"

namespace {

// The director's window is 48 x 32 points: the centre is (24, 16).
class FollowTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        layer = LMNode::node();
        // The layer is entered so the hero added to it counts as running; an unentered node ends
        // the follow.
        layer->onEnter();
        hero = LMNode::node();
        layer->addChild(hero.get());
    }

    Point followAt(LMFollow* follow, Point heroPosition)
    {
        hero->setPosition(heroPosition);
        // step is called directly rather than through the action manager; the 0.25-second step
        // does not affect where the layer is put.
        follow->step(0.25f);
        return layer->position();
    }

    LMRef<LMNode> layer;
    LMRef<LMNode> hero;
};

TEST_F(FollowTest, WithoutBoundsTheFollowedNodeIsKeptAtTheCentre)
{
    LMRef<LMFollow> follow = LMFollow::actionWithTarget(hero.get());
    layer->runAction(follow.get());
    // Without bounds the layer is put at centre minus hero: (24 - 100, 16 - 50) = (-76, -34).
    EXPECT_EQ(followAt(follow.get(), {100, 50}), PointMake(-76, -34));
    EXPECT_FALSE(follow->isDone());
}

TEST_F(FollowTest, AWorldNarrowerThanTheWindowPinsThatAxisAndClampsTheOther)
{
    LMRef<LMFollow> follow = LMFollow::actionWithTarget(hero.get(), RectMake(0, 0, 100, 10));
    layer->runAction(follow.get());
    // Width 100 exceeds 48, so x is clamped to between 48 - 100 = -52 and 0 (24 - 100 = -76
    // becomes -52); height 10 is below 32, so y stays at (32 - 10) / 2 = 11.
    EXPECT_EQ(followAt(follow.get(), {100, 50}), PointMake(-52, 11));
    // 24 - 30 = -6 lies within the clamp, so it is used as is.
    EXPECT_EQ(followAt(follow.get(), {30, 0}), PointMake(-6, 11));
    // 24 - 0 = 24 is above the upper limit 0 and is clamped to it.
    EXPECT_EQ(followAt(follow.get(), {0, 0}), PointMake(0, 11));

    follow->setBoundarySet(false);
    // With the bounds switched off the same hero is centred: (24 - 0, 16 - 0).
    EXPECT_EQ(followAt(follow.get(), {0, 0}), PointMake(24, 16));
}

TEST_F(FollowTest, AWorldSmallerThanTheWindowNeverMovesTheTarget)
{
    layer->setPosition({5, 5});
    LMRef<LMFollow> follow = LMFollow::actionWithTarget(hero.get(), RectMake(0, 0, 20, 10));
    layer->runAction(follow.get());
    // Both world sides are smaller than the window, so the layer keeps the (5, 5) it had.
    EXPECT_EQ(followAt(follow.get(), {100, 50}), PointMake(5, 5));
}

TEST_F(FollowTest, ACopyFollowsTheSameNodeWithinTheSameBounds)
{
    LMRef<LMFollow> follow = LMFollow::actionWithTarget(hero.get(), RectMake(0, 0, 100, 10));
    follow->setTag(7);
    LMRef<LMFollow> copy = lmDynamicCast<LMFollow>(follow->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 7);
    EXPECT_TRUE(copy->boundarySet());
    layer->runAction(copy.get());
    // The copy must clamp exactly as the original does in the bounded test above.
    EXPECT_EQ(followAt(copy.get(), {100, 50}), PointMake(-52, 11));
}

TEST_F(FollowTest, FollowingANodeThatIsNotRunningEndsAfterTheFirstStep)
{
    LMRef<LMNode> stray = LMNode::node();
    layer->runAction(LMFollow::actionWithTarget(stray.get()).get());
    // Runs one frame of the action manager; the stray node was never entered, so the follow
    // finishes and is removed.
    LMActionManager::sharedManager()->update(0.25f);
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
}

} // namespace
