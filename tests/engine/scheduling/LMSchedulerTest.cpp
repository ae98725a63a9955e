/*
 * Tests the scheduler. Updates run by priority, then in registration order, and all of them before
 * timers. A timer passes its elapsed time and restarts from zero. The time scale multiplies every
 * step, and scheduling an existing selector again changes only its interval. Targets are held
 * until fully unscheduled, pausing skips them, and misuse asserts. Callbacks may change schedules
 * mid-tick, and a purge during a tick takes effect after it. Probe records "<name>.<method>" in
 * the journal and each elapsed time in steps.
 */
#include "Probes.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include "scheduling/LMTimer.h"

namespace {

// Selectors for three Probe methods, used as distinct timers on the same target.
const Selector kFire = LM_SELECTOR(Probe, fire);
const Selector kOther = LM_SELECTOR(Probe, other);
const Selector kThird = LM_SELECTOR(Probe, third);

using LMSchedulerTest = SchedulingTest;

TEST_F(LMSchedulerTest, UpdatesRunByPriorityThenRegistrationOrder)
{
    struct Case {
        std::vector<int64_t> priorities;
        CallLog expected; // probes are named by their registration index
    };
    // In the first case, priorities 5, -1, 0, -3, 0 give -3 (probe 3), then -1 (probe 1), then the
    // two zeros in registration order (2, then 4), then 5 (probe 0).
    const Case cases[] = {
        {{5, -1, 0, -3, 0}, {"3.update", "1.update", "2.update", "4.update", "0.update"}},
        {{1, 1, -1, -1}, {"2.update", "3.update", "0.update", "1.update"}},
        {{0, 7, 0, -7, 0}, {"3.update", "0.update", "2.update", "4.update", "1.update"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        std::vector<LMRef<Probe>> probes;
        for (size_t i = 0; i < c.priorities.size(); ++i) {
            probes.push_back(Probe::make(std::to_string(i), journal));
            scheduler()->scheduleUpdateForTarget(probes.back().get(), c.priorities[i], false);
        }
        scheduler()->tick(0.25f);
        EXPECT_EQ(journal, c.expected);
        // Clearing between cases so one case's probes do not run in the next.
        scheduler()->unscheduleAllSelectors();
    }
}

TEST_F(LMSchedulerTest, UpdatesRunBeforeTimers)
{
    auto a = Probe::make("a", journal);
    auto b = Probe::make("b", journal);
    scheduler()->scheduleSelector(kFire, a.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(b.get(), 3, false);
    scheduler()->scheduleUpdateForTarget(a.get(), -3, false);
    scheduler()->tick(0.25f);
    // The timer was scheduled first, yet both updates run before it, in priority order.
    EXPECT_EQ(journal, (CallLog{"a.update", "b.update", "a.fire"}));
}

TEST_F(LMSchedulerTest, TimerCallsCarryTheElapsedTimeAndRestartFromZero)
{
    struct Case {
        lmTime interval;
        lmTime step;
        int ticks;
        std::vector<float> calls; // the elapsed time of each call
    };
    // For interval 1 with steps of 0.25 over 9 ticks, the first tick starts the clock. The other
    // eight ticks add up to 2.0, so there are two calls of 1. For interval 0.5 with steps of
    // 0.375, elapsed time goes 0.375, then 0.75, fires, and resets, giving three calls in six
    // ticks.
    const Case cases[] = {
        // The first tick only starts the clock: an every-frame timer gets 0 then the steps.
        {0, 0.25f, 3, {0, 0.25f, 0.25f}},
        {1, 0.25f, 9, {1, 1}},
        {0.5f, 1.f / 64, 33, {0.5f}},
        // Time past the interval is passed on, not carried into the next period.
        {0.5f, 0.375f, 7, {0.75f, 0.75f, 0.75f}},
        {1, 0.4f, 4, {1.2f}},
    };
    for (const Case& c : cases) {
        auto probe = Probe::make("p", journal);
        scheduler()->scheduleSelector(kFire, probe.get(), c.interval, false);
        for (int i = 0; i < c.ticks; ++i)
            scheduler()->tick(c.step);
        ASSERT_EQ(probe->steps.size(), c.calls.size()) << "interval " << c.interval << " step " << c.step;
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_FLOAT_EQ(probe->steps[i], c.calls[i]);
        scheduler()->unscheduleAllSelectorsForTarget(probe.get());
    }
}

TEST_F(LMSchedulerTest, TimeScaleScalesEveryStep)
{
    auto probe = Probe::make("p", journal);
    scheduler()->setTimeScale(0.5f);
    scheduler()->scheduleUpdateForTarget(probe.get(), 0, false);
    scheduler()->scheduleSelector(kFire, probe.get(), 0, false);
    scheduler()->tick(0.25f);
    scheduler()->tick(0.25f);
    // Each tick of 0.25 is halved: the update gets 0.125 both times. The timer gets 0 on its
    // starting tick, then 0.125.
    EXPECT_EQ(probe->steps, (std::vector<float>{0.125f, 0, 0.125f, 0.125f}));
}

TEST_F(LMSchedulerTest, SchedulingASelectorAgainOnlyChangesItsInterval)
{
    auto probe = Probe::make("p", journal);
    scheduler()->scheduleSelector(kFire, probe.get(), 0, false);
    scheduler()->tick(0.25f);
    // Scheduling again adds no second timer. After the call at 0, two ticks reach the new interval
    // of 0.5, so there are only two calls.
    scheduler()->scheduleSelector(kFire, probe.get(), 0.5f, false);
    scheduler()->tick(0.25f);
    scheduler()->tick(0.25f);
    EXPECT_EQ(probe->steps, (std::vector<float>{0, 0.5f}));
}

TEST_F(LMSchedulerTest, RegisteredTargetsAreRetainedUntilUnscheduled)
{
    auto probe = Probe::make("p", journal);
    scheduler()->scheduleSelector(kFire, probe.get(), 0, false);
    scheduler()->scheduleSelector(kOther, probe.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(probe.get(), 0, false);
    EXPECT_TRUE(heldElsewhere(probe));
    scheduler()->unscheduleSelector(kFire, probe.get());
    EXPECT_TRUE(heldElsewhere(probe));
    scheduler()->unscheduleSelector(kOther, probe.get());
    EXPECT_TRUE(heldElsewhere(probe)) << "the update entry holds it";
    scheduler()->unscheduleUpdateForTarget(probe.get());
    EXPECT_TRUE(endsWhenReleased(probe));
}

TEST_F(LMSchedulerTest, PausedTargetsAreSkippedUntilResumed)
{
    auto probe = Probe::make("p", journal);
    // Both registrations pass paused as true. The pause state belongs to the target, not to each
    // entry.
    scheduler()->scheduleSelector(kFire, probe.get(), 0, true);
    scheduler()->scheduleUpdateForTarget(probe.get(), 0, true);
    EXPECT_TRUE(scheduler()->isTargetPaused(probe.get()));
    scheduler()->tick(0.25f);
    EXPECT_TRUE(journal.empty());

    scheduler()->resumeTarget(probe.get());
    EXPECT_FALSE(scheduler()->isTargetPaused(probe.get()));
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"p.update", "p.fire"}));

    scheduler()->pauseTarget(probe.get());
    scheduler()->tick(0.25f);
    // No new entries: pausing stops both the update and the timer.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(LMSchedulerTest, MisuseFailsWithItsMessage)
{
    CaptureLog quiet;
    auto probe = Probe::make("p", journal);
    scheduler()->scheduleSelector(kFire, probe.get(), 0, false);
    EXPECT_LM_ASSERT(scheduler()->scheduleSelector(Selector(), probe.get(), 0, false),
                     "Argument selector must be non-nil");
    EXPECT_LM_ASSERT(scheduler()->scheduleSelector(kFire, nullptr, 0, false), "Argument target must be non-nil");
    // The target was registered unpaused, so adding a selector with a different pause value is
    // refused.
    EXPECT_LM_ASSERT(scheduler()->scheduleSelector(kOther, probe.get(), 0, true),
                     "LMScheduler. Trying to schedule a selector with a pause value different than the target");
    EXPECT_LM_ASSERT(scheduler()->unscheduleSelector(kFire, nullptr), "Target MUST not be nil");
    EXPECT_LM_ASSERT(scheduler()->unscheduleSelector(Selector(), probe.get()), "Selector MUST not be NULL");
    EXPECT_LM_ASSERT(scheduler()->pauseTarget(nullptr), "target must be non nil");
    EXPECT_LM_ASSERT(scheduler()->resumeTarget(nullptr), "target must be non nil");
    EXPECT_LM_ASSERT(scheduler()->isTargetPaused(nullptr), "target must be non nil");
    // A timer made for a target refuses plain init.
    EXPECT_LM_ASSERT(LMTimer::timerWithTarget(probe.get(), kFire)->init(), "LMTimer: Init not supported.");
    scheduler()->unscheduleSelector(Selector(), nullptr);
}

class SecondScheduler : public LMScheduler {};

TEST_F(LMSchedulerTest, ASecondInstanceIsRefused)
{
    CaptureLog quiet;
    LMScheduler* shared = scheduler();
    // Constructing any further scheduler asserts with the singleton message and leaves the shared
    // instance unchanged.
    EXPECT_LM_ASSERT(new SecondScheduler, kSecondSingletonText);
    EXPECT_EQ(LMScheduler::sharedScheduler(), shared);
}

TEST_F(LMSchedulerTest, TimerDescriptionNamesTargetAndSelector)
{
    auto probe = Probe::make("p", journal);
    auto timer = LMTimer::timerWithTarget(probe.get(), kFire);
    EXPECT_THAT(timer->description(),
                ::testing::MatchesRegex("<LMTimer = [0-9A-F]{8,} \\| target:.*Probe selector:\\(fire\\)>"));
}

// Three timers on one target, a hook in one of them, two ticks: who ran in each tick.
TEST_F(LMSchedulerTest, TimerCallbacksMayUnscheduleTimersOfTheirOwnTarget)
{
    struct Case {
        const char* what;
        std::string hookedMethod;
        std::function<void(LMScheduler*, Probe*)> hook;
        CallLog firstTick;
        CallLog secondTick;
    };
    // Removing a timer that has already run takes effect next tick. Removing one not yet reached
    // skips it in this tick too, as with other in the third and fourth cases. Clearing the target
    // or everything skips the rest of this tick and leaves nothing for the next, including
    // updates.
    const Case cases[] = {
        {"itself", "fire", [](LMScheduler* s, Probe* p) { s->unscheduleSelector(kFire, p); },
         {"p.update", "p.fire", "p.other", "p.third"}, {"p.update", "p.other", "p.third"}},
        {"an earlier timer", "other", [](LMScheduler* s, Probe* p) { s->unscheduleSelector(kFire, p); },
         {"p.update", "p.fire", "p.other", "p.third"}, {"p.update", "p.other", "p.third"}},
        {"itself and the one after it", "fire",
         [](LMScheduler* s, Probe* p) {
             s->unscheduleSelector(kFire, p);
             s->unscheduleSelector(kOther, p);
         },
         {"p.update", "p.fire", "p.third"}, {"p.update", "p.third"}},
        {"a later timer", "fire", [](LMScheduler* s, Probe* p) { s->unscheduleSelector(kOther, p); },
         {"p.update", "p.fire", "p.third"}, {"p.update", "p.fire", "p.third"}},
        {"the whole target", "other", [](LMScheduler* s, Probe* p) { s->unscheduleAllSelectorsForTarget(p); },
         {"p.update", "p.fire", "p.other"}, {}},
        {"everything", "fire", [](LMScheduler* s, Probe*) { s->unscheduleAllSelectors(); },
         {"p.update", "p.fire"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        auto probe = Probe::make("p", journal);
        for (Selector selector : {kFire, kOther, kThird})
            scheduler()->scheduleSelector(selector, probe.get(), 0, false);
        scheduler()->scheduleUpdateForTarget(probe.get(), 0, false);
        // The hook captures the case and probe by reference and runs when the named method is
        // called.
        probe->hooks[c.hookedMethod] = [&] { c.hook(scheduler(), probe.get()); };

        scheduler()->tick(0.25f);
        EXPECT_EQ(journal, c.firstTick);
        journal.clear();
        // Hooks are dropped so the second tick shows only the lasting effect of the first.
        probe->hooks.clear();
        scheduler()->tick(0.25f);
        EXPECT_EQ(journal, c.secondTick);

        scheduler()->unscheduleAllSelectorsForTarget(probe.get());
        EXPECT_TRUE(endsWhenReleased(probe));
    }
}

TEST_F(LMSchedulerTest, TimerCallbacksMayChangeOtherTargets)
{
    auto a = Probe::make("a", journal);
    auto b = Probe::make("b", journal);
    auto c = Probe::make("c", journal);
    scheduler()->scheduleSelector(kFire, a.get(), 0, false);
    scheduler()->scheduleSelector(kFire, b.get(), 0, false);
    // A target scheduled during the walk is reached in the same tick; one unscheduled before
    // its turn is not.
    a->hooks["fire"] = [&] {
        // b, unscheduled before its turn, is skipped and then released by the end of the tick. c,
        // newly scheduled, is reached in the same tick.
        scheduler()->unscheduleAllSelectorsForTarget(b.get());
        scheduler()->scheduleSelector(kFire, c.get(), 0, false);
    };
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.fire", "c.fire"}));
    EXPECT_TRUE(endsWhenReleased(b));
}

TEST_F(LMSchedulerTest, UpdatesRemovedDuringTheTickAreSkippedAndDroppedAtItsEnd)
{
    auto a = Probe::make("a", journal);
    auto b = Probe::make("b", journal);
    auto c = Probe::make("c", journal);
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(b.get(), 0, false);
    scheduler()->scheduleUpdateForTarget(c.get(), 0, false);
    a->hooks["update"] = [&] {
        scheduler()->unscheduleUpdateForTarget(b.get());
        scheduler()->unscheduleUpdateForTarget(c.get());
        // Rescheduling clears the pending removal; priority and pause state stay as they were.
        scheduler()->scheduleUpdateForTarget(c.get(), -5, true);
        scheduler()->unscheduleUpdateForTarget(a.get());
        // b's entry is only marked for removal, so the scheduler still holds it until the tick
        // ends.
        EXPECT_TRUE(heldElsewhere(b)) << "kept until the tick ends";
    };
    scheduler()->tick(0.25f);
    // a still finished its update, b was skipped, and c ran because its rescheduling cancelled the
    // removal.
    EXPECT_EQ(journal, (CallLog{"a.update", "c.update"}));
    EXPECT_TRUE(endsWhenReleased(a));
    EXPECT_TRUE(endsWhenReleased(b));

    journal.clear();
    scheduler()->tick(0.25f);
    // a and b are gone for good, and c remains.
    EXPECT_EQ(journal, (CallLog{"c.update"}));
}

TEST_F(LMSchedulerTest, PurgeDuringTheTickFreesTheSchedulerAfterIt)
{
    auto a = Probe::make("a", journal);
    auto b = Probe::make("b", journal);
    scheduler()->scheduleUpdateForTarget(a.get(), 0, false);
    scheduler()->scheduleSelector(kFire, a.get(), 0, false);
    LMScheduler* fresh = nullptr;
    a->hooks["update"] = [&] {
        LMScheduler::purgeSharedScheduler();
        // After the purge, sharedScheduler builds a new instance while the old one is still inside
        // its tick. b is registered only with that new instance.
        fresh = LMScheduler::sharedScheduler();
        fresh->scheduleSelector(kFire, b.get(), 0, false);
    };
    scheduler()->tick(0.25f);
    // The old scheduler finished its tick, then let go of everything it held; its end did not
    // take the new shared instance with it.
    EXPECT_EQ(journal, (CallLog{"a.update", "a.fire"}));
    EXPECT_TRUE(endsWhenReleased(a));
    ASSERT_EQ(LMScheduler::sharedScheduler(), fresh);
    journal.clear();
    // The new instance runs only what was registered with it.
    fresh->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"b.fire"}));
}

} // namespace
