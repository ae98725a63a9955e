/*
 * Reads the calendar time from the clock installed with setSource, or from the system real-time
 * clock when none is installed. The release store and the acquire load make a newly installed
 * source visible to every thread.
 */
#include "WallClock.h"

#include <atomic>
#include <chrono>

namespace {

const WallClock gSystemWallClock;
std::atomic<const Clock*> gSource{nullptr};

} // namespace

double WallClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClock::date()
{
    const Clock* source = gSource.load(std::memory_order_acquire);
    return (source ? *source : static_cast<const Clock&>(gSystemWallClock)).now();
}

void WallClock::setSource(const Clock* source)
{
    gSource.store(source, std::memory_order_release);
}
