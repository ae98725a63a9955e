#pragma once
// Caps how far a death test's child may grow its address space, so that a block sized from what a
// file claims, rather than from what it holds, fails there as out of memory, or so that memory
// runs out for a while.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The sanitizer's shadow memory needs more address space than any such cap leaves: tests skip.
#define GRAFONA_SANITIZER_OWNS_ADDRESS_SPACE 1
#endif
#endif

// The address space the process maps now, and `extra` bytes more.
inline rlim_t addressSpaceWith(rlim_t extra)
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(::sysconf(_SC_PAGESIZE)) + extra;
}

// Caps the address space at `extra` bytes over what the process maps now.
inline void capAddressSpaceGrowth(rlim_t extra)
{
    const rlim_t cap = addressSpaceWith(extra);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}

// Caps the address space as capAddressSpaceGrowth does while it lives, by the soft limit alone,
// so that the memory comes back after it.
class AddressSpaceGrowthCap {
public:
    explicit AddressSpaceGrowthCap(rlim_t extra)
    {
        ::getrlimit(RLIMIT_AS, &before_);
        const rlimit limit{addressSpaceWith(extra), before_.rlim_max};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceGrowthCap() { ::setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceGrowthCap(const AddressSpaceGrowthCap&) = delete;
    AddressSpaceGrowthCap& operator=(const AddressSpaceGrowthCap&) = delete;

private:
    rlimit before_{};
};
