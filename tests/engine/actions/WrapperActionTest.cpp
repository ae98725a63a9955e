/*
 * Tests the repeat-forever and speed wrappers. Copying either wrapper wraps a separate copy of the
 * inner action. Reversing repeat-forever reverses the inner action. A speed wrapper that finishes
 * stops its inner action. RecordingAction logs every call it receives into the fixture's journal,
 * and the second test compares that journal in full.
 */
#include "ActionTestSupport.h"

#include "actions/LMRepeatForever.h"
#include "actions/LMSpeed.h"

namespace {

using WrapperActionTest = ActionTest;

std::string nameOf(LMActionInterval* inner)
{
    // Valid only for inner actions made by RecordingAction::make, because the static cast is
    // unchecked.
    return static_cast<RecordingAction*>(inner)->name();
}

TEST_F(WrapperActionTest, CopiesWrapACopyOfTheInnerActionAndARepeatForeverReversesIt)
{
    auto a = RecordingAction::make("A", 1, journal);
    LMRef<LMRepeatForever> forever = LMRepeatForever::actionWithAction(a.get());
    LMRef<LMSpeed> speed = LMSpeed::actionWithAction(a.get(), 3);

    LMRef<LMRepeatForever> foreverCopy = lmCopy(forever.get());
    LMRef<LMSpeed> speedCopy = lmCopy(speed.get());
    EXPECT_NE(foreverCopy->innerAction(), a.get());
    EXPECT_NE(speedCopy->innerAction(), a.get());
    EXPECT_EQ(nameOf(foreverCopy->innerAction()), "A");
    EXPECT_EQ(nameOf(speedCopy->innerAction()), "A");

    EXPECT_EQ(nameOf(forever->reverse()->innerAction()), "A'");
}

TEST_F(WrapperActionTest, AFinishedSpeedActionStopsItsInnerAction)
{
    auto a = RecordingAction::make("A", 1, journal);
    node->runAction(LMSpeed::actionWithAction(a.get(), 4).get());
    // At speed 4, each 0.25 s frame advances the 1 s inner action by a whole second, so two frames
    // are enough to finish both the wrapper and the inner action.
    frames(2, 0.25f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(journal, (CallLog{"A start", "A update 0", "A update 1", "A stop"}));
}

} // namespace
