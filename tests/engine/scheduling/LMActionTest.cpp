/*
 * Tests the base LMAction. A new action has the invalid tag and no target, and already counts as
 * done. Starting sets both target and originalTarget without taking a reference to the target, and
 * stopping clears only target. A copy is a separate, unstarted object that carries the tag. The
 * base step and update log a request to be overridden, and description shows class, address and
 * tag.
 */
#include "actions/LMAction.h"
#include "Lifetime.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

namespace {

class Target : public LMObject, public Mortal {};

TEST(LMAction, StartsOnATargetAndForgetsItOnStop)
{
    LMRef<LMAction> action = LMAction::action();
    EXPECT_EQ(action->tag(), kLMActionTagInvalid);
    EXPECT_EQ(action->target(), nullptr);
    EXPECT_EQ(action->originalTarget(), nullptr);
    // The base action is done from the start, so a manager would stop it after its first step.
    EXPECT_TRUE(action->isDone());

    LMRef<Target> target = LMRef<Target>::adopt(new Target);
    // A raw pointer kept for comparison after the target may be gone.
    const Target* started = target.get();
    action->startWithTarget(target.get());
    EXPECT_EQ(action->target(), started);
    EXPECT_EQ(action->originalTarget(), started);
    // Only compared from here on, never reached through.
    EXPECT_TRUE(endsWhenReleased(target)) << "an action never holds its target";

    action->stop();
    EXPECT_EQ(action->target(), nullptr);
    // Stopping leaves originalTarget pointing at the now-released target. It is only compared,
    // never dereferenced.
    EXPECT_EQ(action->originalTarget(), started);
}

TEST(LMAction, CopyIsUnstartedWithTheSameTag)
{
    LMRef<Target> target = LMRef<Target>::adopt(new Target);
    LMRef<LMAction> action = LMAction::action();
    action->setTag(12);
    action->startWithTarget(target.get());
    LMRef<LMAction> copy = action->copy();
    EXPECT_NE(copy.get(), action.get());
    EXPECT_EQ(copy->tag(), 12);
    EXPECT_EQ(copy->originalTarget(), nullptr);
    // The copy's only reference is the one held by copy.
    EXPECT_EQ(copy->retainCount(), 1u);
}

TEST(LMAction, BaseStepAndUpdateOnlyAskToBeOverridden)
{
    CaptureLog log;
    LMRef<LMAction> action = LMAction::action();
    action->step(0.5f);
    action->update(0.5f);
    // Both calls log rather than assert, so the test keeps running after each.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Lumara: [Action step]. override me",
                                                     "Lumara: [Action update]. override me"}));
}

TEST(LMAction, DescriptionShowsClassAddressAndTag)
{
    LMRef<LMAction> action = LMAction::action();
    action->setTag(5);
    // The address is printed in hex, with at least eight uppercase digits.
    EXPECT_THAT(action->description(), ::testing::MatchesRegex("<LMAction = [0-9A-F]{8,} \\| Tag = 5>"));
}

} // namespace
