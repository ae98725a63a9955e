// Checks that a frame's tick allocates nothing once the scheduler and the action manager are
// warmed up.

#include "AllocationCounter.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "actions/LMAction.h"

#include <gtest/gtest.h>

namespace {

// A scheduling target that only counts its update calls and its timer calls.
class Counter : public LMUpdatable {
public:
    static LMRef<Counter> make() { return LMRef<Counter>::adopt(new Counter); }
    void update(lmTime) override { ++updates; }
    void fire(float) { ++fires; }
    int updates = 0;
    int fires = 0;
};

// Done after a set number of steps.
class Countdown : public LMAction {
public:
    static LMRef<Countdown> make(int steps) { return LMRef<Countdown>::adopt(new Countdown(steps)); }
    void step(lmTime) override { --left_; }
    bool isDone() const override { return left_ <= 0; }

private:
    explicit Countdown(int steps) : left_(steps) {}
    int left_;
};

TEST(FramesAllocateNothing, TicksWithUpdatesTimersAndActions)
{
    LMScheduler* scheduler = LMScheduler::sharedScheduler();
    LMActionManager* manager = LMActionManager::sharedManager();
    auto a = Counter::make();
    auto b = Counter::make();
    auto c = Counter::make();
    // Priorities -2, 0 and 4 put updates before, alongside and after priority 0.
    scheduler->scheduleUpdateForTarget(a.get(), -2, false);
    scheduler->scheduleUpdateForTarget(b.get(), 0, false);
    scheduler->scheduleUpdateForTarget(c.get(), 4, false);
    // Interval 0 fires every tick. At 1/64 s per tick, 0.125 s is eight ticks.
    scheduler->scheduleSelector(LM_SELECTOR(Counter, fire), a.get(), 0, false);
    scheduler->scheduleSelector(LM_SELECTOR(Counter, fire), b.get(), 0.125f, false);
    manager->addAction(Countdown::make(1000).get(), a.get(), false);
    manager->addAction(Countdown::make(10).get(), b.get(), false);
    manager->addAction(Countdown::make(20).get(), b.get(), false);
    // The warm-up tick is left out of the count. Only the steady-state frames that follow are
    // required to allocate nothing.
    scheduler->tick(1.f / 64);

    AllocationCounter::start();
    for (int frame = 0; frame < 100; ++frame)
        scheduler->tick(1.f / 64);
    const uint64_t allocations = AllocationCounter::stop();

    EXPECT_EQ(allocations, 0u);
    // 101 updates: the warm-up tick plus the 100 counted ones.
    EXPECT_EQ(a->updates, 101);
    // The first tick only starts b's timer clock, so b fires at ticks 9, 17, ... 97: (97 - 9) / 8
    // + 1 = 12 calls. The next would be at tick 105.
    EXPECT_EQ(b->fires, 12);
    // The 10- and 20-step countdowns finish at ticks 10 and 20, inside the counted frames, so
    // removing finished actions is also covered by the zero-allocation check.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(b.get()), 0u);
    // Purging keeps this test's registrations from reaching later tests through the shared
    // scheduler.
    LMScheduler::purgeSharedScheduler();
}

} // namespace
