#pragma once
// This thread's CPU time: on a shared machine the time the thread waited for a core is not
// what the code under measure cost.

#include <ctime>

inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
