// Ticks the scheduler with many targets, first each with two selector timers (one of the
// target's own class, one inherited from its base, so both ways of checking a selector's class
// are timed), then each with two never-ending actions, and prints the time per timer call and
// per action step (medians of several rounds) and the heap allocations per frame.
//
//   scheduler_bench [--targets N] [--frames N]

#include "AllocationCounter.h"
#include "actions/LMAction.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr lmTime kStep = 1.f / 60;

class Ticker : public LMObject {
public:
    void tick(float dt) { elapsed += dt; }
    float elapsed = 0;
};

class Counter : public Ticker {
public:
    static LMRef<Counter> make() { return LMRef<Counter>::adopt(new Counter); }
    void count(float) { ++calls; }
    int calls = 0;
};

class Endless : public LMAction {
public:
    static LMRef<Endless> make() { return LMRef<Endless>::adopt(new Endless); }
    void step(lmTime) override { ++steps; }
    bool isDone() const override { return false; }
    int steps = 0;
};

constexpr int kRounds = 9;

// The median over several rounds of the time per frame, so that a busy machine's outliers drop out.
double nanosecondsPerFrame(LMScheduler& scheduler, int frames)
{
    std::array<double, kRounds> rounds{};
    for (double& round : rounds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            scheduler.tick(kStep);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        round = std::chrono::duration<double, std::nano>(elapsed).count() / frames;
    }
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    return rounds[kRounds / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int targets = 1000;
    int frames = 500;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--targets") == 0)
            targets = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
    }

    LMScheduler& scheduler = *LMScheduler::sharedScheduler();
    LMActionManager& manager = *LMActionManager::sharedManager();
    std::vector<LMRef<Counter>> counters;
    for (int i = 0; i < targets; ++i) {
        counters.push_back(Counter::make());
        scheduler.scheduleSelector(LM_SELECTOR(Counter, count), counters.back().get(), 0, false);
        scheduler.scheduleSelector(LM_SELECTOR(Ticker, tick), counters.back().get(), 0, false);
    }
    AllocationCounter::start();
    const double timers = nanosecondsPerFrame(scheduler, frames);
    uint64_t allocations = AllocationCounter::stop();

    for (const LMRef<Counter>& counter : counters) {
        scheduler.unscheduleAllSelectorsForTarget(counter.get());
        manager.addAction(Endless::make().get(), counter.get(), false);
        manager.addAction(Endless::make().get(), counter.get(), false);
    }
    AllocationCounter::start();
    const double actions = nanosecondsPerFrame(scheduler, frames);
    allocations += AllocationCounter::stop();

    const double perTarget = 2.0 * targets;
    std::printf("scheduler_bench: %d targets, %d frames, median of %d rounds\n", targets, frames, kRounds);
    std::printf("  per timer call   %6.1f ns\n", timers / perTarget);
    std::printf("  per action step  %6.1f ns\n", actions / perTarget);
    std::printf("  allocations per frame  %.2f\n", static_cast<double>(allocations) / (2.0 * kRounds * frames));

    counters.clear();
    LMScheduler::purgeSharedScheduler();
    return 0;
}
