#include "foundation/RunLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100);
    RunLoop loop{clock};
    std::vector<std::string> calls;

    LMRef<Timer> record(const std::string& name, double interval, bool repeats)
    {
        return loop.scheduleTimer(interval, repeats, [this, name](Timer&) { calls.push_back(name); });
    }
    // Advances the clock and runs exactly one turn.
    void turnAfter(double seconds)
    {
        clock->advance(seconds);
        loop.runOnce();
    }
};

TEST_F(RunLoopTest, OneShotFiresOnceAtItsDateAndIsThenInvalid)
{
    auto timer = record("once", 1.0, false);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.0);
    turnAfter(0.999);
    EXPECT_TRUE(calls.empty());
    turnAfter(0.001);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(timer->isValid());
    turnAfter(5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RunLoopTest, TimerFiresWithoutTheCallerKeepingIt)
{
    record("dropped", 0.5, false);  // the returned reference dies here
    turnAfter(0.5);
    EXPECT_EQ(calls, std::vector<std::string>{"dropped"});
}

TEST_F(RunLoopTest, WhatAFiredTimerKeptEndsWithTheLoopUnlocked)
{
    // What the callback kept ends with the timer's last hold, in the turn that fired it. Here
    // that end waits for a thread that posts to the loop, as a worker's owner does.
    struct RunsWhenGone {
        std::function<void()> onEnd;
        ~RunsWhenGone() { onEnd(); }
    };
    std::thread poster;
    bool postedInTime = false;
    auto kept = std::make_shared<RunsWhenGone>();
    kept->onEnd = [&] {
        auto posted = std::make_shared<std::promise<void>>();
        std::future<void> done = posted->get_future();
        poster = std::thread([this, posted] {
            loop.post([] {});
            posted->set_value();
        });
        postedInTime = done.wait_for(kHangLimit) == std::future_status::ready;
    };
    loop.scheduleTimer(1, false, [kept](Timer&) {});
    kept.reset();
    turnAfter(1);
    ASSERT_TRUE(poster.joinable());
    poster.join();
    EXPECT_TRUE(postedInTime);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsCadenceWhenOnTime)
{
    auto timer = record("tick", 0.5, true);
    turnAfter(0.5);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.0);
    turnAfter(0.6);  // a little late: the next fire stays on the original grid
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.5);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOnceAfterAStallAndDoesNotCatchUp)
{
    auto timer = record("tick", 0.1, true);
    clock->advance(1.05);  // ten fire dates missed
    loop.runUntilIdle();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.05 + 0.1);
    turnAfter(0.1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RunLoopTest, IntervalChangeAppliesFromTheNextFire)
{
    auto timer = record("tick", 1.0, true);
    timer->setInterval(3.0);
    turnAfter(1.0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 104.0);
    timer->setInterval(0);  // raised to the minimum, so a zero interval cannot spin
    EXPECT_DOUBLE_EQ(timer->interval(), Timer::kMinimumInterval);
}

TEST_F(RunLoopTest, DueTimersFireInFireDateOrder)
{
    auto late = record("late", 0.3, false);
    auto early = record("early", 0.1, false);
    auto middle = record("middle", 0.2, false);
    turnAfter(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "middle", "late"}));
}

TEST_F(RunLoopTest, CallbackMayInvalidateItselfOrAnotherDueTimer)
{
    LMRef<Timer> second;
    auto first = loop.scheduleTimer(0.1, true, [&](Timer& self) {
        calls.push_back("first");
        self.invalidate();
        second->invalidate();
    });
    second = record("second", 0.2, true);
    turnAfter(1);  // both due; the first cancels the second before its turn comes
    turnAfter(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(loop.nextTimerDate(), std::numeric_limits<double>::infinity());
}

TEST_F(RunLoopTest, TurnRunsPostedWorkThenTimersThenEndOfTurnHooks)
{
    record("timer", 0, false);
    loop.performAtEndOfTurn([&] {
        calls.push_back("hook");
        loop.performAtEndOfTurn([&] { calls.push_back("hook of next turn"); });
    });
    loop.post([&] {
        calls.push_back("work");
        loop.post([&] { calls.push_back("work of next turn"); });
    });
    clock->advance(1);
    loop.runOnce();
    EXPECT_EQ(calls, (std::vector<std::string>{"work", "timer", "hook"}));
    loop.runOnce();
    EXPECT_EQ(calls.back(), "hook of next turn");
    EXPECT_EQ(calls[3], "work of next turn");
    EXPECT_FALSE(loop.runOnce());
}

TEST_F(RunLoopTest, RunUntilDateAdvancesAManualClockThroughEveryFire)
{
    record("tick", 1.0, true);
    loop.runUntilDate(110.5);
    EXPECT_EQ(calls.size(), 10u);
    EXPECT_DOUBLE_EQ(clock->now(), 110.5);
}

TEST_F(RunLoopTest, RunUntilReturnsWhenAManualClockHasNothingLeft)
{
    record("once", 2.0, false);
    EXPECT_FALSE(loop.runUntil([] { return false; }));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(clock->now(), 102.0);
}

TEST_F(RunLoopTest, NewClockKeepsPendingTimersTheSameDistanceAway)
{
    auto timer = record("once", 2.0, false);
    auto other = std::make_shared<ManualClock>(7);
    loop.setClock(other);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 9.0);
}

TEST_F(RunLoopTest, DestroyedLoopInvalidatesTimersStillHeldElsewhere)
{
    auto ownLoop = std::make_unique<RunLoop>(clock);
    auto timer = ownLoop->scheduleTimer(1, true, [](Timer&) {});
    ownLoop.reset();
    EXPECT_FALSE(timer->isValid());
    timer->invalidate();
}

// A timer at the hang limit: a wait that should have ended long before fails instead of hanging.
class Deadline {
public:
    explicit Deadline(RunLoop& loop) : timer_(loop.scheduleTimer(kHangLimit.count(), false, [this](Timer&) { passed_ = true; })) {}
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    bool passed() const { return passed_; }

private:
    bool passed_ = false;
    LMRef<Timer> timer_;
};

// With the real clock: the loop sleeps and must be woken by other threads.
TEST(RunLoopRealClockTest, WorkPostedFromAnotherThreadWakesTheSleepingLoop)
{
    RunLoop loop;
    std::atomic<bool> done = false;
    Deadline deadline(loop);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.post([&] { done = true; });
    });
    EXPECT_TRUE(loop.runUntil([&] { return done || deadline.passed(); }));
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(deadline.passed());
}

TEST(RunLoopRealClockTest, SleepsUntilTheNextTimerAndStopsOnRequest)
{
    RunLoop loop;
    int fires = 0;
    auto timer = loop.scheduleTimer(0.01, true, [&](Timer&) {
        if (++fires == 3)
            loop.stop();
    });
    Deadline deadline(loop);
    EXPECT_FALSE(loop.runUntil([&] { return deadline.passed(); }));
    EXPECT_EQ(fires, 3);
}

// A source: a byte written to a pipe by another thread, and before that an event the source had
// already taken off its descriptor, which only `pending` can tell the loop about.
TEST(RunLoopRealClockTest, ASourceRunsWhenItsDescriptorWakesTheLoopOrItHasEventsQueued)
{
    RunLoop loop;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    int queued = 1;
    std::vector<std::string> handled;
    const uint64_t source = loop.addSource(pipeEnds[0], [&] { return queued > 0; }, [&] {
        char byte = 0;
        if (queued > 0) {
            --queued;
            handled.push_back("queued");
        } else if (read(pipeEnds[0], &byte, 1) == 1) {
            handled.push_back("read");
        }
    });
    Deadline deadline(loop);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(write(pipeEnds[1], "x", 1), 1);
    });
    EXPECT_TRUE(loop.runUntil([&] { return handled.size() == 2 || deadline.passed(); }));
    writer.join();
    EXPECT_EQ(handled, (std::vector<std::string>{"queued", "read"}));
    EXPECT_FALSE(deadline.passed());
    loop.removeSource(source);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(RunLoopRealClockTest, ALoopThatAlwaysHasWorkStillHearsItsSources)
{
    RunLoop loop;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    bool heard = false;
    const uint64_t source = loop.addSource(pipeEnds[0], nullptr, [&] { heard = true; });
    std::function<void()> busy = [&] { loop.post(busy); };
    loop.post(busy);
    Deadline deadline(loop);
    loop.runUntil([&] { return heard || deadline.passed(); });
    EXPECT_TRUE(heard);
    loop.removeSource(source);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(RunLoopRealClockTest, ManyThreadsPostingLoseNothing)
{
    RunLoop loop;
    constexpr int kThreads = 4;
    constexpr int kPostsEach = 500;
    int received = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kPostsEach; ++i)
                loop.post([&] { ++received; });
        });
    }
    Deadline deadline(loop);
    EXPECT_TRUE(loop.runUntil([&] { return received == kThreads * kPostsEach || deadline.passed(); }));
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(received, kThreads * kPostsEach);
}

TEST(RunLoopMainTest, MainLoopIsSharedUntilPurged)
{
    RunLoop* first = RunLoop::main().get();
    EXPECT_EQ(first, RunLoop::main().get());
    auto timer = RunLoop::main()->scheduleTimer(1, false, [](Timer&) {});
    RunLoop::purgeMain();
    EXPECT_FALSE(timer->isValid());
}

// A thread still holding the purged loop: what waited is dropped at the purge without running,
// and what comes later is refused with a log line.
TEST(RunLoopMainTest, APurgedLoopDropsWaitingWorkAndRefusesNewWork)
{
    const LMRef<RunLoop> held = RunLoop::main();
    auto probe = std::make_shared<int>(0);  // each piece of work holds a copy
    bool ran = false;
    held->post([&ran, probe] { ran = true; });
    held->performAtEndOfTurn([&ran, probe] { ran = true; });
    RunLoop::purgeMain();
    EXPECT_EQ(probe.use_count(), 1);

    CaptureLog log;
    EXPECT_FALSE(held->post([&ran, probe] { ran = true; }));
    EXPECT_FALSE(held->performAtEndOfTurn([&ran, probe] { ran = true; }));
    EXPECT_EQ(probe.use_count(), 1);
    held->runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.lines(), std::vector<std::string>(2, "RunLoop: work sent to an ended run loop was dropped"));

    EXPECT_NE(RunLoop::main(), held);
    EXPECT_TRUE(RunLoop::main()->post([] {}));
    RunLoop::purgeMain();
}

// Four workers post to the main loop, as the texture and sound loaders, the score client and
// the threaded director do, while the main thread turns and purges it: every post either runs,
// is dropped by a purge or is refused, and nothing touches a freed loop (see the sanitizer runs).
TEST(RunLoopMainTest, WorkersPostingAcrossPurgesTouchNoFreedLoop)
{
    constexpr int kWorkers = 4;
    constexpr int kPostsEach = 2000;
    CaptureLog quiet;
    auto probe = std::make_shared<int>(0);
    std::atomic<int> accepted = 0;
    std::atomic<int> finished = 0;
    std::atomic<int> purges = 0;
    std::atomic<int> ran = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            // On a busy machine the workers could finish before the loop turned at all, or see
            // every post dropped by a purge: they keep posting until it has been purged a few
            // times and has run at least one post.
            for (int i = 0; i < kPostsEach || purges < 3 || ran == 0; ++i) {
                if (RunLoop::main()->post([&ran, probe] { ++ran; }))
                    ++accepted;
            }
            ++finished;
        });
    }
    while (finished < kWorkers) {
        RunLoop::main()->runOnce();
        RunLoop::purgeMain();
        ++purges;
    }
    for (auto& worker : workers)
        worker.join();
    RunLoop::main()->runUntilIdle();
    RunLoop::purgeMain();

    EXPECT_GT(purges, 1);
    EXPECT_GT(ran, 0);
    EXPECT_LE(ran, accepted);
    EXPECT_EQ(probe.use_count(), 1) << "every piece of work is freed once it ran or was dropped";
}

} // namespace
