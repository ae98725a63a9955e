#include "ClockChangeMonitor.h"

#include "Log.h"
#include "RunLoop.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

time_t ClockChangeMonitor::nextLocalMidnight(time_t now)
{
    tm day{};
    localtime_r(&now, &day);
    day.tm_mday += 1;
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    return mktime(&day);
}

std::unique_ptr<ClockChangeMonitor> ClockChangeMonitor::start(Callback callback, NextDateChange next)
{
    const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) {
        lmLog("Clock: no timer to notice clock changes (%s)", std::strerror(errno));
        return nullptr;
    }
    const int stop = eventfd(0, EFD_CLOEXEC);
    if (stop < 0) {
        lmLog("Clock: no event to stop the clock watch (%s)", std::strerror(errno));
        close(timer);
        return nullptr;
    }
    std::unique_ptr<ClockChangeMonitor> monitor(new ClockChangeMonitor(timer, stop, std::move(callback), std::move(next)));
    if (!monitor->arm())
        return nullptr;
    monitor->thread_ = std::thread([raw = monitor.get()] { raw->watch(); });
    return monitor;
}

ClockChangeMonitor::ClockChangeMonitor(int timer, int stop, Callback callback, NextDateChange next)
    : timer_(timer), stop_(stop), callback_(std::move(callback)), next_(std::move(next))
{
}

ClockChangeMonitor::~ClockChangeMonitor()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        if (write(stop_, &one, sizeof one) != sizeof one)
            lmLog("Clock: cannot stop the clock watch (%s)", std::strerror(errno));
        thread_.join();
    }
    close(stop_);
    close(timer_);
}

// Setting the timer again also clears the cancellation a clock change left on it. When the clock
// was set since the last arming, the kernel arms the timer all the same but tells of that set
// here (ECANCELED) instead of through the timer: it is posted as a change.
bool ClockChangeMonitor::arm() const
{
    // The clock the timer runs on: time() may still tell the second before for a tick after a
    // date change, and a date change asked for again at once would expire at once.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec expiry{};
    expiry.it_value.tv_sec = next_(now.tv_sec);
    if (timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr) == 0)
        return true;
    if (errno == ECANCELED) {
        RunLoop::main()->post(callback_);
        return true;
    }
    lmLog("Clock: cannot arm the clock watch (%s)", std::strerror(errno));
    return false;
}

void ClockChangeMonitor::watch() const
{
    pollfd sources[2] = {{timer_, POLLIN, 0}, {stop_, POLLIN, 0}};
    while (true) {
        if (poll(sources, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            lmLog("Clock: the clock watch stopped (%s)", std::strerror(errno));
            return;
        }
        if (sources[1].revents)
            return;
        // Expired (the date changed) or cancelled (the clock was set): a change either way.
        uint64_t expirations = 0;
        if (read(timer_, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
            continue;
        RunLoop::main()->post(callback_);
        if (!arm())
            return;
    }
}
