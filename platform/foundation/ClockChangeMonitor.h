#pragma once
// Tells the main run loop when the time of day jumps: the system clock was set (by hand, or by
// time synchronisation stepping it) or the local date changed at midnight. A thread of its own
// waits on a real-time timer that the kernel cancels whenever the clock is set, armed to expire
// at the next date change.

#include <ctime>
#include <functional>
#include <memory>
#include <thread>

class ClockChangeMonitor {
public:
    using Callback = std::function<void()>;
    // The next date change after `now` (both in seconds since the epoch); asked on the watch
    // thread.
    using NextDateChange = std::function<time_t(time_t now)>;

    // The next local midnight after `now`, daylight saving time taken into account.
    static time_t nextLocalMidnight(time_t now);

    // Runs `callback` on the main run loop at every change. Null with a log line when the system
    // gives no timer for it.
    static std::unique_ptr<ClockChangeMonitor> start(Callback callback, NextDateChange next = nextLocalMidnight);

    ClockChangeMonitor(const ClockChangeMonitor&) = delete;
    ClockChangeMonitor& operator=(const ClockChangeMonitor&) = delete;
    // Stops the thread; a change it already posted still reaches the run loop.
    ~ClockChangeMonitor();

private:
    ClockChangeMonitor(int timer, int stop, Callback callback, NextDateChange next);

    [[nodiscard]] bool arm() const;
    void watch() const;

    const int timer_;
    const int stop_;
    const Callback callback_;
    const NextDateChange next_;
    std::thread thread_;
};
