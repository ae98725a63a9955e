#pragma once
// The calendar's "now", for dates that are stored or shown (a reminder's fire date): the system's
// real-time clock, or a clock a test fixes. The run loop's time line is Clock's, not this.

#include "Clock.h"

class WallClock final : public Clock {
public:
    // Seconds since 1970-01-01 00:00:00 UTC.
    double now() const override;

    // The current date from the source in force. Safe from any thread.
    static double date();
    // Makes `source` the process's calendar (null: the system's again). The caller keeps it
    // alive until it is replaced.
    static void setSource(const Clock* source);
};
