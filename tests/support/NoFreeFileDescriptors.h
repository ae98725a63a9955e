#pragma once
// While alive, opening any further file fails with "Too many open files": the soft limit on
// descriptors is lowered to the lowest free one.

#include <sys/resource.h>
#include <unistd.h>

// The undefined-behaviour checks of the sanitizer build probe memory through a pipe of their own,
// which a process with no free descriptor cannot open; they report that as a fault of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAFONA_SANITIZER_NEEDS_DESCRIPTORS 1
#endif
#endif
#ifdef GRAFONA_SANITIZER_NEEDS_DESCRIPTORS
constexpr bool kCanRunOutOfDescriptors = false;
#else
constexpr bool kCanRunOutOfDescriptors = true;
#endif

class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit limit = saved_;
        limit.rlim_cur = rlim_t(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeFileDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeFileDescriptors(const NoFreeFileDescriptors&) = delete;
    NoFreeFileDescriptors& operator=(const NoFreeFileDescriptors&) = delete;

private:
    rlimit saved_ {};
};
