#pragma once
// Caps how far a death test's child may grow its address space, so that a block sized from what a
// file claims, rather than from what it holds, fails there as out of memory.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The sanitizer's shadow memory needs more address space than any such cap leaves: tests skip.
#define GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE 1
#endif
#endif

// Caps the address space at `extra` bytes over what the process maps now.
inline void capAddressSpaceGrowth(rlim_t extra)
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlim_t cap = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + extra;
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}
