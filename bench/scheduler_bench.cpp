// Ticks the scheduler with many targets, each with two selector timers (one of the target's own
// class, one inherited from its base, so both ways of checking a selector's class are timed)
// and two never-ending actions, and prints the time per timer call and per action step and the
// heap allocations per frame after a warm-up.
//
//   scheduler_bench [--targets N] [--frames N]

#include "AllocationCounter.h"
#include "actions/LMAction.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 10;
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

double nanosecondsPerFrame(LMScheduler& scheduler, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        scheduler.tick(kStep);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / frames;
}

} // namespace

int main(int argc, char** argv)
{
    int targets = 1000;
    int frames = 2000;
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
    nanosecondsPerFrame(scheduler, kWarmUpFrames);
    const double timersOnly = nanosecondsPerFrame(scheduler, frames);
    for (const LMRef<Counter>& counter : counters) {
        manager.addAction(Endless::make().get(), counter.get(), false);
        manager.addAction(Endless::make().get(), counter.get(), false);
    }
    nanosecondsPerFrame(scheduler, kWarmUpFrames);
    AllocationCounter::start();
    const double withActions = nanosecondsPerFrame(scheduler, frames);
    const uint64_t allocations = AllocationCounter::stop();

    const double calls = 2.0 * targets;
    std::printf("scheduler_bench: %d targets, %d frames\n", targets, frames);
    std::printf("  per timer call   %8.1f ns\n", timersOnly / calls);
    std::printf("  per action step  %8.1f ns\n", (withActions - timersOnly) / calls);
    std::printf("  per frame        %8.1f us, %.2f allocations\n", withActions / 1000,
                static_cast<double>(allocations) / frames);

    counters.clear();
    LMScheduler::purgeSharedScheduler();
    return 0;
}
