#pragma once
// Where the run loop reads the time: the real monotonic clock, or a hand-driven one for tests.

#include <atomic>

// Seconds as a double on a monotonic time line; only differences between readings matter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // True when time only moves when somebody advances it: a run loop then moves the clock on to
    // its next timer with `advanceTo` instead of sleeping.
    virtual bool isManual() const { return false; }
    virtual void advanceTo(double /*seconds*/) {}
};

// The process's monotonic clock (never jumps with the wall clock).
class SystemClock : public Clock {
public:
    double now() const override;
};

// Time that stands still until a test advances it. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}

    double now() const override { return now_.load(std::memory_order_acquire); }
    bool isManual() const override { return true; }
    void advanceTo(double seconds) override { setNow(seconds); }

    void advance(double seconds) { setNow(now() + seconds); }
    void setNow(double seconds) { now_.store(seconds, std::memory_order_release); }

private:
    std::atomic<double> now_;
};
