// Clock changes reach the main run loop: the clock set, the date changed at midnight.

#include "MachineWideLock.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include "foundation/ClockChangeMonitor.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Turns the main run loop until `count` reaches `wanted` or the hang limit has gone by.
bool runUntilCount(const int& count, int wanted)
{
    return pumpMainUntil([&] { return count >= wanted; });
}

// The clock set to the time it shows, as the tests do; false without the right to set it.
bool setClockToItself()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return clock_settime(CLOCK_REALTIME, &now) == 0;
}

// The seconds of the real-time clock itself; time() may lag it by a tick.
time_t preciseNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

class ClockChangeMonitorTest : public ::testing::Test {
protected:
    void TearDown() override { RunLoop::purgeMain(); }

    int changes_ = 0;
};

// Setting the clock reaches every process's watch: the suite runs with no other test beside it
// (the build runs suites named *MachineWideTest alone), and no other clock setter anywhere.
class ClockSettingMachineWideTest : public ClockChangeMonitorTest {
    MachineWideLock lock_;
};

// Every set is a change, also one made while the watch arms itself again after the last (the
// kernel then tells of it through the arming, not through the timer), and the watch goes on.
TEST_F(ClockSettingMachineWideTest, SettingTheClockIsAChangeEveryTime)
{
    std::atomic<int> armings = 0;  // the first in start, the others on the watch thread
    std::unique_ptr<ClockChangeMonitor> monitor = ClockChangeMonitor::start([this] { ++changes_; }, [&](time_t now) {
        // The watch's arming after the first set.
        if (++armings == 2)
            setClockToItself();
        return ClockChangeMonitor::nextLocalMidnight(now);
    });
    ASSERT_NE(monitor, nullptr);
    if (!setClockToItself())
        GTEST_SKIP() << "setting the clock needs the right to (errno " << errno << ")";
    EXPECT_TRUE(runUntilCount(changes_, 2)) << "the set, and the one made while arming again";
    ASSERT_TRUE(setClockToItself());
    EXPECT_TRUE(runUntilCount(changes_, 3)) << "the watch goes on";
    std::this_thread::sleep_for(50ms);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(changes_, 3);
}

// The date changes a second or two after the watch starts, then far off. Whatever else on the
// machine sets the clock meanwhile makes a change too, and the watch arms for the same date
// change again.
TEST_F(ClockChangeMonitorTest, TheDateChangeIsAChangeAndTheNextOneIsWaitedFor)
{
    const time_t dateChange = preciseNow() + 2;
    std::atomic<int> armedAfter = 0;  // on the watch thread
    int changesAfter = 0;             // run at or after the date change
    std::unique_ptr<ClockChangeMonitor> monitor = ClockChangeMonitor::start(
        [&] {
            ++changes_;
            changesAfter += preciseNow() >= dateChange;
        },
        [&](time_t now) {
            if (now < dateChange)
                return dateChange;
            ++armedAfter;
            return now + 100000;
        });
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(runUntilCount(changesAfter, 1));
    EXPECT_TRUE(pumpMainUntil([&] { return armedAfter > 0; })) << "armed again for the next date change";
    std::this_thread::sleep_for(50ms);
    RunLoop::main()->runUntilIdle();
    // A timer left cancelled, or armed again for the date change just past, would add thousands
    // in that time; another process setting the clock, a few.
    EXPECT_LT(changesAfter, 50);
}

TEST_F(ClockChangeMonitorTest, StoppingEndsTheWatchAtOnce)
{
    // A stop that waited for the watch's next wake-up (the next midnight) would hang.
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), ClockChangeMonitor::start([] {}).reset());
    ClockChangeMonitor::start([this] { ++changes_; }).reset();
    EXPECT_EQ(changes_, 0);
}

struct MidnightCase {
    const char* zone;
    time_t now;       // seconds since the epoch
    time_t midnight;  // the next local midnight
};

TEST(ClockChangeMonitorMidnight, TheNextLocalMidnightFollowsTheZoneAndItsSummerTime)
{
    const MidnightCase cases[] = {
        // 2026-12-15 06:04 UTC → 2026-12-16 00:00 UTC.
        {"UTC", 1797314640, 1797379200},
        // Exactly midnight → the one a day later.
        {"UTC", 1797379200, 1797465600},
        // Berlin, 2026-03-28 12:00 CET → 2026-03-29 00:00 CET (23:00 UTC the day before).
        {"Europe/Berlin", 1774695600, 1774738800},
        // Berlin, 2026-03-29 12:00 CEST (summer time began at 02:00) → 2026-03-30 00:00 CEST,
        // 23 hours after the midnight before.
        {"Europe/Berlin", 1774778400, 1774821600},
    };
    for (const MidnightCase& c : cases) {
        ScopedEnvironment environment;
        environment.set("TZ", c.zone);
        tzset();
        EXPECT_EQ(ClockChangeMonitor::nextLocalMidnight(c.now), c.midnight) << c.zone << " " << c.now;
    }
    tzset();
}

} // namespace
