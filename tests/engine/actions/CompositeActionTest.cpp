/*
 * Tests the composite actions: sequence, spawn, repeat, repeat forever, speed, reverse time and
 * delay. Most use RecordingAction parts whose start, update and stop calls land in the fixture's
 * journal. Runs go either through the action manager with fixed frames, where the first frame
 * gives elapsed 0, or through startWithTarget and update called directly. The expected journals
 * pin down when parts start and stop, which value each part gets at a boundary, and how lists of
 * actions fold. They also show that reverses and copies run new parts rather than the originals.
 */
#include "ActionTestSupport.h"
#include "TestSupport.h"

#include "actions/LMCallFuncActions.h"
#include "actions/LMDelayTime.h"
#include "actions/LMMoveActions.h"
#include "actions/LMRepeat.h"
#include "actions/LMRepeatForever.h"
#include "actions/LMReverseTime.h"
#include "actions/LMSequence.h"
#include "actions/LMSpawn.h"
#include "actions/LMSpeed.h"

#include <algorithm>

namespace {

using CompositeActionTest = ActionTest;

// The journal lines of one part, without its name.
std::vector<std::string> eventsOf(const CallLog& journal, const std::string& name)
{
    // A line is kept when it starts with the name and a space, with that prefix cut off, so "A
    // update 1" becomes "update 1". The lines of a reverse such as "A' start" do not match "A".
    std::vector<std::string> events;
    for (const std::string& line : journal)
        if (line.starts_with(name + " "))
            events.push_back(line.substr(name.size() + 1));
    return events;
}

TEST_F(CompositeActionTest, ASequenceStartsEachPartWhenReachedAndEndsItWithUpdateOne)
{
    // Two one-second parts make two seconds, and five 0.5 frames reach elapsed 0, 0.5, 1, 1.5 and
    // 2. The frame at elapsed 1 gives A its update 1 and stop, then B its start and update 0.
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 1, journal);
    node->runAction(LMSequence::actionOne(a.get(), b.get()).get());
    frames(5, 0.5f);
    EXPECT_EQ(journal, (CallLog{"A start", "A update 0", "A update 0.5", "A update 1", "A stop", "B start",
                                "B update 0", "B update 0.5", "B update 1", "B stop"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CompositeActionTest, ASequenceWhoseFirstUpdateIsTheEndRunsBothPartsInThatUpdate)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 1, journal);
    LMRef<LMSequence> sequence = LMSequence::actionOne(a.get(), b.get());
    sequence->startWithTarget(node.get());
    // B is started and taken to its end but gets no stop, because the sequence itself is never
    // stopped here.
    sequence->update(1);
    EXPECT_EQ(journal, (CallLog{"A start", "A update 1", "A stop", "B start", "B update 1"}));
}

TEST_F(CompositeActionTest, AZeroLengthMoveInsideASequenceMakesTheNodeJump)
{
    // The durations 1, 0 and 1 make two seconds, which is nine 0.25 frames. At elapsed 1.25 the
    // zero-length move jumps to (50, 50), and the last move is already a quarter of the way on to
    // 52.5. So (50, 50) itself is never seen.
    LMRef<LMFiniteTimeAction> path = LMSequence::actions({LMMoveTo::actionWithDuration(1, {10, 0}),
                                                          LMMoveTo::actionWithDuration(0, {50, 50}),
                                                          LMMoveTo::actionWithDuration(1, {60, 50})});
    node->runAction(path.get());
    std::vector<Point> seen;
    // The loop ends in the frame that removes the finished sequence, after elapsed 2.
    while (node->numberOfRunningActions() > 0) {
        frame(0.25f);
        seen.push_back(node->position());
    }
    const std::vector<Point> expected = {{0, 0},  {2.5, 0},    {5, 0},  {7.5, 0},    {10, 0},
                                         {52.5, 50}, {55, 50}, {57.5, 50}, {60, 50}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-4) << "frame " << i;
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-4) << "frame " << i;
    }
}

TEST_F(CompositeActionTest, StoppingASequenceLeavesAPartThatNeverStartedAlone)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 1, journal);
    LMRef<LMSequence> sequence = LMSequence::actionOne(a.get(), b.get());
    sequence->stop();  // never started at all
    node->runAction(sequence.get());
    frames(2, 0.5f);
    // Two frames, at elapsed 0 and 0.5, leave A still running, so stopping the sequence stops A
    // once. B never started and gets nothing, and the second stop adds no line.
    node->stopAction(sequence.get());
    sequence->stop();
    EXPECT_EQ(eventsOf(journal, "A"), (std::vector<std::string>{"start", "update 0", "update 0.5", "stop"}));
    EXPECT_TRUE(eventsOf(journal, "B").empty());
}

TEST_F(CompositeActionTest, ActionListsFoldFromTheLeft)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 2, journal);
    auto c = RecordingAction::make("C", 4, journal);

    // An empty list, or a list whose first element is null, gives null. A one-element list returns
    // that action itself. Sequence durations add up (1 + 2 + 4 = 7), while a spawn takes the
    // longest part (4).
    EXPECT_EQ(LMSequence::actionsWithArray({}), nullptr);
    EXPECT_EQ(LMSpawn::actionsWithArray({}), nullptr);
    EXPECT_EQ(LMSequence::actions({nullptr, a}), nullptr);
    EXPECT_EQ(LMSequence::actions({a}).get(), a.get());
    EXPECT_EQ(LMSpawn::actionsWithArray({a}).get(), a.get());
    EXPECT_FLOAT_EQ(LMSequence::actions({a, b, c})->duration(), 7);
    EXPECT_FLOAT_EQ(LMSpawn::actions({a, b, c})->duration(), 4);

    LMRef<LMFiniteTimeAction> sequence = LMSequence::actionsWithArray({a, b, c});
    sequence->startWithTarget(node.get());
    // Update 1 of the folded sequence finishes and stops A and B, and takes C to its end without a
    // stop, just as with two parts.
    sequence->update(1);
    EXPECT_EQ(journal, (CallLog{"A start", "A update 1", "A stop", "B start", "B update 1", "B stop", "C start",
                                "C update 1"}));
}

TEST_F(CompositeActionTest, CompositesRefuseMissingAndRepeatedParts)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 1, journal);
    // Null parts assert. Calling init again on a composite already built asserts, even with the
    // parts in another order.
    EXPECT_LM_ASSERT(LMSequence::actionOne(a.get(), nullptr), "Sequence: arguments must be non-nil");
    EXPECT_LM_ASSERT(LMSequence::actions({a, nullptr}), "Sequence: arguments must be non-nil");
    EXPECT_LM_ASSERT(LMSpawn::actionOne(nullptr, b.get()), "Spawn: arguments must be non-nil");
    EXPECT_LM_ASSERT(LMReverseTime::actionWithAction(nullptr), "LMReverseTime: action should not be nil");
    EXPECT_LM_ASSERT(LMSequence::actionOne(a.get(), b.get())->initOne(b.get(), a.get()),
                     "Sequence: re-init using the same parameters is not supported");
    EXPECT_LM_ASSERT(LMSpawn::actionOne(a.get(), b.get())->initOne(a.get(), a.get()),
                     "Spawn: reinit using same parameters is not supported");
    EXPECT_LM_ASSERT(LMReverseTime::actionWithAction(a.get())->initWithAction(a.get()),
                     "LMReverseTime: re-init doesn't support using the same arguments");
}

TEST_F(CompositeActionTest, ReversesAndCopiesOfCompositesAreBuiltFromTheirParts)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 1, journal);
    LMRef<LMSequence> sequence = LMSequence::actionOne(a.get(), b.get());

    // The reverse of A then B runs B' then A', each being the part's own reverse, named with a
    // prime by RecordingAction::reverse.
    LMRef<LMFiniteTimeAction> reversed = sequence->reverse();
    reversed->startWithTarget(node.get());
    reversed->update(1);
    EXPECT_EQ(journal, (CallLog{"B' start", "B' update 1", "B' stop", "A' start", "A' update 1"}));

    // A copy shares no part with its original.
    journal.clear();
    LMRef<LMSequence> copy = lmCopy(sequence.get());
    copy->startWithTarget(node.get());
    copy->update(1);
    // The copy makes the same five lines, yet a and b record no updates, so it ran copies of the
    // parts.
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_TRUE(a->updates.empty());
    EXPECT_TRUE(b->updates.empty());
}

TEST_F(CompositeActionTest, SpawnAndRepeatReverseTheirPartsAndCopyWithoutSharingThem)
{
    auto a = RecordingAction::make("A", 1, journal);
    auto b = RecordingAction::make("B", 2, journal);
    LMRef<LMSpawn> spawn = LMSpawn::actionOne(a.get(), b.get());
    LMRef<LMRepeat> repeat = LMRepeat::actionWithAction(a.get(), 2);

    // The padded shorter part reverses into its delay first, then its own reverse.
    LMRef<LMFiniteTimeAction> spawnBack = spawn->reverse();
    EXPECT_FLOAT_EQ(spawnBack->duration(), 2);
    spawnBack->startWithTarget(node.get());
    spawnBack->update(1);
    EXPECT_EQ(journal, (CallLog{"B' start", "A' start", "A' update 1", "B' update 1"}));

    // Three quarters of two repetitions: the reversed part is in its second run.
    journal.clear();
    // A two-repetition repeat of a one-second part lasts 2 seconds. Time 0.75 × 2 = 1.5
    // repetitions, so the first run is ended and stopped and the second stands at 0.5.
    LMRef<LMFiniteTimeAction> repeatBack = repeat->reverse();
    EXPECT_FLOAT_EQ(repeatBack->duration(), 2);
    repeatBack->startWithTarget(node.get());
    repeatBack->update(0.75f);
    EXPECT_EQ(journal, (CallLog{"A' start", "A' update 1", "A' stop", "A' start", "A' update 0.5"}));

    // Each copy keeps its class and duration and runs on its own parts, so a and b stay untouched.
    for (LMActionInterval* original : std::initializer_list<LMActionInterval*>{spawn.get(), repeat.get()}) {
        LMRef<LMActionInterval> copy = lmCopy(original);
        EXPECT_EQ(classOf(copy.get()), classOf(original));
        EXPECT_FLOAT_EQ(copy->duration(), original->duration());
        copy->startWithTarget(node.get());
        copy->update(1);
    }
    EXPECT_TRUE(a->updates.empty());
    EXPECT_TRUE(b->updates.empty());
}

TEST_F(CompositeActionTest, ASpawnLastsAsLongAsItsLongerPartAndTheShorterHoldsItsEnd)
{
    // Both orders are tried, so the result does not depend on which side the shorter part is on.
    for (bool shortFirst : {true, false}) {
        journal.clear();
        auto shortPart = RecordingAction::make("S", 1, journal);
        auto longPart = RecordingAction::make("L", 3, journal);
        LMRef<LMSpawn> spawn = shortFirst ? LMSpawn::actionOne(shortPart.get(), longPart.get())
                                          : LMSpawn::actionOne(longPart.get(), shortPart.get());
        EXPECT_FLOAT_EQ(spawn->duration(), 3);
        node->runAction(spawn.get());
        // Six 0.5 frames reach elapsed 2.5, still short of 3; the seventh reaches 3 and ends the
        // spawn.
        frames(6, 0.5f);
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
        frame(0.5f);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);

        // The short part is updated only up to its end, at elapsed 0, 0.5 and 1, and is stopped
        // there. The long part's fourth update, at elapsed 1.5, is 1.5 / 3 = 0.5.
        EXPECT_EQ(shortPart->updates, (std::vector<lmTime>{0, 0.5f, 1}));
        EXPECT_EQ(eventsOf(journal, "S").back(), "stop");
        ASSERT_EQ(longPart->updates.size(), 7u);
        EXPECT_FLOAT_EQ(longPart->updates[3], 0.5f);
        EXPECT_EQ(longPart->updates.back(), 1);
    }
}

TEST_F(CompositeActionTest, RepeatEndsEachRepetitionWithUpdateOneAndIsDoneAfterTheLast)
{
    auto a = RecordingAction::make("A", 1, journal);
    LMRef<LMRepeat> repeat = LMRepeat::actionWithAction(a.get(), 3);
    EXPECT_FLOAT_EQ(repeat->duration(), 3);
    node->runAction(repeat.get());
    // Six frames reach elapsed 2.5 of the 3 seconds, so the repeat is not done yet.
    frames(6, 0.5f);
    EXPECT_FALSE(repeat->isDone());
    frame(0.5f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Frames land exactly on the ends of the repetitions: the end state comes before the
    // restart, never the start state before the end.
    EXPECT_EQ(eventsOf(journal, "A"),
              (std::vector<std::string>{"start", "update 0", "update 0.5", "update 1", "stop", "start", "update 0",
                                        "update 0.5", "update 1", "stop", "start", "update 0", "update 0.5",
                                        "update 1", "stop"}));
}

TEST_F(CompositeActionTest, RepeatCountsOneRepetitionPerUpdateAndNeverOverrunsItsInnerAction)
{
    auto a = RecordingAction::make("A", 1, journal);
    LMRef<LMRepeat> repeat = LMRepeat::actionWithAction(a.get(), 3);
    repeat->startWithTarget(node.get());
    repeat->update(0);
    // Two late updates of 0.9 still leave the repeat unfinished, and only update 1 ends it. The
    // inner part is never given a time above 1, and its last time is exactly 1.
    repeat->update(0.9f);  // 2.7 repetitions in one late frame
    EXPECT_FALSE(repeat->isDone());
    repeat->update(0.9f);
    EXPECT_FALSE(repeat->isDone());
    repeat->update(1);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_LE(*std::max_element(a->updates.begin(), a->updates.end()), 1);
    EXPECT_EQ(a->updates.back(), 1);

    // With zero repetitions the repeat is removed in its first frame.
    LMRef<LMRepeat> never = LMRepeat::actionWithAction(RecordingAction::make("B", 1, journal).get(), 0);
    node->runAction(never.get());
    frame(0.5f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CompositeActionTest, RepeatForeverShowsTheStartStateInTheFrameACycleEnds)
{
    auto a = RecordingAction::make("A", 1, journal);
    LMRef<LMRepeatForever> forever = LMRepeatForever::actionWithAction(a.get());
    node->runAction(forever.get());
    // At elapsed 1 and 2 the same frame gives update 1, a restart and update 0, so the frame ends
    // on the start state. No stop comes between cycles.
    frames(6, 0.5f);
    EXPECT_EQ(eventsOf(journal, "A"),
              (std::vector<std::string>{"start", "update 0", "update 0.5", "update 1", "start", "update 0",
                                        "update 0.5", "update 1", "start", "update 0", "update 0.5"}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    // Stopping the repeat does not stop its inner action.
    forever->stop();
    EXPECT_TRUE(std::ranges::none_of(journal, [](const std::string& line) { return line == "A stop"; }));
}

TEST_F(CompositeActionTest, SpeedScalesTheInnerActionsTime)
{
    auto fast = RecordingAction::make("F", 1, journal);
    // Speed 2 makes the one-second part last 0.5 seconds. Frames at elapsed 0, 0.25 and 0.5 give
    // it 0, 0.5 and 1, and the third frame removes it.
    node->runAction(LMSpeed::actionWithAction(fast.get(), 2).get());
    frames(2, 0.25f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(0.25f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(fast->updates, (std::vector<lmTime>{0, 0.5f, 1}));

    auto stuck = RecordingAction::make("Z", 1, journal);
    // At speed 0 the inner time stays at 0: there are 100 updates of 0 and it is never done.
    LMRef<LMSpeed> stopped = LMSpeed::actionWithAction(stuck.get(), 0);
    node->runAction(stopped.get());
    frames(100, 0.25f);
    EXPECT_FALSE(stopped->isDone());
    EXPECT_EQ(std::ranges::count(stuck->updates, 0.0f), 100);

    // The reverse keeps speed 0 and wraps the inner part's reverse, named Z'.
    LMRef<LMSpeed> reversed = stopped->reverse();
    EXPECT_EQ(reversed->speed(), 0);
    EXPECT_EQ(static_cast<RecordingAction*>(reversed->innerAction())->name(), "Z'");
    EXPECT_EQ(lmCopy(stopped.get())->speed(), 0);
}

TEST_F(CompositeActionTest, ReverseTimeRunsItsActionBackwards)
{
    auto a = RecordingAction::make("A", 2, journal);
    LMRef<LMReverseTime> backwards = LMReverseTime::actionWithAction(a.get());
    EXPECT_FLOAT_EQ(backwards->duration(), 2);
    backwards->startWithTarget(node.get());
    // Time 0.25 reaches the inner action as 1 − 0.25 = 0.75, and the stop is passed on to it.
    backwards->update(0.25f);
    backwards->stop();
    EXPECT_EQ(journal, (CallLog{"A start", "A update 0.75", "A stop"}));

    // Reversing the reverse gives an action named A that is not a itself.
    LMRef<LMFiniteTimeAction> forwards = backwards->reverse();
    EXPECT_NE(forwards.get(), a.get());
    EXPECT_EQ(static_cast<RecordingAction*>(forwards.get())->name(), "A");
}

TEST_F(CompositeActionTest, DelayChangesNothingForItsDuration)
{
    node->setPosition({1, 2});
    // A 0.5 delay and then a 0.5 move add up to one second. Frames at elapsed 0, 0.25 and 0.5
    // leave the node at (1, 2), since the move is only at its local time 0. Elapsed 1 brings the
    // node to (3, 2).
    node->runAction(LMSequence::actions({LMDelayTime::actionWithDuration(0.5f), LMMoveBy::actionWithDuration(0.5f, {2, 0})}).get());
    frames(3, 0.25f);
    EXPECT_EQ(node->position(), PointMake(1, 2));
    frames(2, 0.25f);
    EXPECT_EQ(node->position(), PointMake(3, 2));
    // A delay's reverse is a delay of the same length.
    EXPECT_FLOAT_EQ(LMDelayTime::actionWithDuration(0.5f)->reverse()->duration(), 0.5f);
}

} // namespace
