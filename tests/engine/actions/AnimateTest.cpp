/*
 * Tests LMAnimate, which shows the frames of a frame animation on a target that implements
 * LMFrameDisplayProtocol. The fixture's FrameNode starts on frame 9 and its animation has frames 1
 * to 4 at a 0.25 delay, one second in all. The tests check which frame shows at each time, the
 * return to the original frame on stop when asked, and the holding of times outside 0 to 1. They
 * also cover reverse and copy, and the assertions for a missing or empty animation and for a
 * target without the protocol.
 */
#include "ActionTestSupport.h"
#include "TestSupport.h"

namespace {

class AnimateOnSprite : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // Frame 9 is not in the animation, so any return to it on stop can be seen.
        sprite = FrameNode::make(9);
        sprite->onEnter();
        animation = TestAnimation::make({1, 2, 3, 4}, 0.25f);
    }

    LMRef<FrameNode> sprite;
    LMRef<TestAnimation> animation;
};

TEST_F(AnimateOnSprite, ShowsEachFrameOnceAndRestoresTheOriginalFrameWhenStopped)
{
    LMRef<LMAnimate> animate = LMAnimate::actionWithAnimation(animation.get());
    // 4 frames × 0.25 delay = 1 second.
    EXPECT_FLOAT_EQ(animate->duration(), 1);
    sprite->runAction(animate.get());
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        // The first frame is elapsed 0, so the times are 0, 0.125 … 0.875. Four frames over one
        // second give frame index floor(t × 4): 1,1,2,2,3,3,4,4. A frameChanges count of 4 shows
        // that a frame already on screen is not set again.
        frame(0.125f);
        shown.push_back(sprite->shown);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(sprite->frameChanges, 4);

    frame(0.125f);  // t = 1: done, stopped, original frame back
    EXPECT_EQ(sprite->shown, 9);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST_F(AnimateOnSprite, RestoresAlsoWhenStoppedEarlyButOnlyWhenAsked)
{
    LMRef<LMAnimate> restoring = LMAnimate::actionWithAnimation(animation.get());
    restoring->stop();  // never started: nothing to give back
    EXPECT_EQ(sprite->frameChanges, 0);
    restoring->startWithTarget(sprite.get());
    // Time 0.5 is index 2 of four frames, which is frame 3.
    restoring->update(0.5f);
    EXPECT_EQ(sprite->shown, 3);
    restoring->stop();
    EXPECT_EQ(sprite->shown, 9);

    // The restore flag is false here, so after stop the last frame shown, 4, stays.
    LMRef<LMAnimate> keeping = LMAnimate::actionWithDuration(2, animation.get(), false);
    keeping->startWithTarget(sprite.get());
    keeping->update(1);
    keeping->stop();
    EXPECT_EQ(sprite->shown, 4);
}

TEST_F(AnimateOnSprite, TimesOutsideTheAnimationHoldItsFirstOrLastFrame)
{
    LMRef<LMAnimate> animate = LMAnimate::actionWithAnimation(animation.get(), false);
    animate->startWithTarget(sprite.get());
    // A time below 0 holds the first frame, and a time above 1 holds the last.
    animate->update(-0.5f);
    EXPECT_EQ(sprite->shown, 1);
    animate->update(1.5f);
    EXPECT_EQ(sprite->shown, 4);
}

TEST_F(AnimateOnSprite, ReverseShowsTheFramesBackwardsAndCopySharesTheAnimation)
{
    LMRef<LMAnimate> animate = LMAnimate::actionWithDuration(2, animation.get(), false);
    // The reverse keeps the duration of 2 and the restore flag, and steps through the frames in
    // the order 4, 3, 2, 1.
    LMRef<LMFiniteTimeAction> reversed = animate->reverse();
    EXPECT_FLOAT_EQ(reversed->duration(), 2);
    reversed->startWithTarget(sprite.get());
    reversed->update(0);
    EXPECT_EQ(sprite->shown, 4);
    reversed->update(1);
    EXPECT_EQ(sprite->shown, 1);
    reversed->stop();
    EXPECT_EQ(sprite->shown, 1);  // the flag was kept

    LMRef<LMAnimate> copy = lmCopy(animate.get());
    // The copy points at the same animation object.
    EXPECT_EQ(copy->animation(), animation.get());
    EXPECT_FLOAT_EQ(copy->duration(), 2);
}

TEST_F(AnimateOnSprite, AnAnimationIsRequiredAndMustHaveFrames)
{
    EXPECT_LM_ASSERT(LMAnimate::actionWithAnimation(nullptr), "Animate: argument Animation must be non-nil");
    // An empty animation passes construction and start; the assertion comes at the first update.
    LMRef<LMAnimate> empty = LMAnimate::actionWithDuration(1, TestAnimation::make({}, 0.1f).get(), true);
    empty->startWithTarget(sprite.get());
    EXPECT_LM_ASSERT(empty->update(0), "Animate: the animation has no frames");
    // The fixture's plain node lacks the frame display protocol, and this is caught at start.
    EXPECT_LM_ASSERT(LMAnimate::actionWithAnimation(animation.get())->startWithTarget(node.get()),
                     "Action: the target does not implement LMFrameDisplayProtocol");
}

} // namespace
