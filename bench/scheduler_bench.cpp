// Ticks the scheduler with many targets, first each with two selector timers (one of the
// target's own class, one inherited from its base, so both ways of checking a selector's class
// are timed), then each with two never-ending actions, and prints the time per timer call and
// per action step (medians of several rounds) and the heap allocations per frame.
//
// Each figure is set against a hand-written loop over the same targets making the same calls: for
// the timers, a list of {object, member function} records called in turn; for the actions, each
// target's two actions stepped through their virtual step and asked whether they are done. The
// rounds alternate between the engine and the loop, so a busy spell on the machine weighs on both.
//
//   scheduler_bench [--targets N] [--frames N]

#include "Median.h"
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
#include <utility>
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

// The timers by hand: each target's two member functions, called through pointers to members.
class TimerLoop {
public:
    explicit TimerLoop(const std::vector<LMRef<Counter>>& counters)
    {
        for (const LMRef<Counter>& counter : counters) {
            records_.push_back({counter.get(), &Counter::count});
            records_.push_back({counter.get(), &Counter::tick});
        }
    }

    void operator()() const
    {
        for (const Record& record : records_)
            (record.object->*record.method)(kStep);
    }

private:
    struct Record {
        Counter* object;
        void (Counter::*method)(float);
    };
    std::vector<Record> records_;
};

// The actions by hand: each target's two actions stepped, and dropped once done.
class ActionLoop {
public:
    void add(LMRef<LMAction> first, LMRef<LMAction> second)
    {
        targets_.push_back({std::move(first), std::move(second)});
    }

    void operator()()
    {
        for (std::array<LMRef<LMAction>, 2>& actions : targets_) {
            for (LMRef<LMAction>& action : actions)
                step(action);
        }
    }

private:
    static void step(LMRef<LMAction>& action)
    {
        if (!action)
            return;
        action->step(kStep);
        if (!action->isDone())
            return;
        action->stop();
        action = nullptr;
    }

    std::vector<std::array<LMRef<LMAction>, 2>> targets_;
};

constexpr int kRounds = 9;

struct Timing {
    double engineNs = 0;
    double handWrittenNs = 0;
    uint64_t engineAllocations = 0;
};

template <class Frame>
double nanosecondsPerFrame(Frame& frame, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / frames;
}

// The medians over several rounds of the time per frame, so that a busy machine's outliers drop
// out; the engine's allocations over all its rounds.
template <class HandWritten>
Timing timePerFrame(LMScheduler& scheduler, HandWritten& handWritten, int frames)
{
    const auto tick = [&scheduler] { scheduler.tick(kStep); };
    std::array<double, kRounds> engine{}, byHand{};
    Timing timing;
    for (int round = 0; round < kRounds; ++round) {
        AllocationCounter::start();
        engine[round] = nanosecondsPerFrame(tick, frames);
        timing.engineAllocations += AllocationCounter::stop();
        byHand[round] = nanosecondsPerFrame(handWritten, frames);
    }
    timing.engineNs = median(engine);
    timing.handWrittenNs = median(byHand);
    return timing;
}

void printRow(const char* name, const Timing& timing, double calls)
{
    std::printf("%-16s %9.1f %13.1f %7.2f\n", name, timing.engineNs / calls, timing.handWrittenNs / calls,
                timing.engineNs / timing.handWrittenNs);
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
    TimerLoop timerLoop(counters);
    const Timing timers = timePerFrame(scheduler, timerLoop, frames);

    ActionLoop actionLoop;
    for (const LMRef<Counter>& counter : counters) {
        scheduler.unscheduleAllSelectorsForTarget(counter.get());
        const LMRef<Endless> first = Endless::make(), second = Endless::make();
        manager.addAction(first.get(), counter.get(), false);
        manager.addAction(second.get(), counter.get(), false);
        actionLoop.add(first, second);
    }
    const Timing actions = timePerFrame(scheduler, actionLoop, frames);

    const double callsPerFrame = 2.0 * targets;
    const uint64_t allocations = timers.engineAllocations + actions.engineAllocations;
    std::printf("scheduler_bench: %d targets, %d frames, median of %d rounds\n", targets, frames, kRounds);
    std::printf("%-16s %9s %13s %7s\n", "ns per", "engine", "hand-written", "ratio");
    printRow("timer call", timers, callsPerFrame);
    printRow("action step", actions, callsPerFrame);
    std::printf("engine allocations per frame  %.2f\n", static_cast<double>(allocations) / (2.0 * kRounds * frames));

    counters.clear();
    LMScheduler::purgeSharedScheduler();
    return 0;
}
