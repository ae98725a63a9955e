#pragma once
// Counts the program's heap allocations while counting is on, so tests and benchmarks can check
// that a per-frame path allocates nothing. Every thread's malloc, calloc, realloc and aligned
// allocation counts, and operator new through them.
//
// Linking this replaces the C allocator's entry points of the whole program (they forward to
// glibc's own). Under AddressSanitizer or ThreadSanitizer, whose runtimes own malloc, it counts
// through the sanitizer's allocation hook instead, with the same result, except that
// ThreadSanitizer's hook does not see aligned_alloc and posix_memalign.

#include <cstdint>

namespace AllocationCounter {

void start();
// Stops counting and answers the allocations made since start().
uint64_t stop();
uint64_t count();
// False where aligned_alloc and posix_memalign go uncounted (under ThreadSanitizer).
bool seesAlignedAlloc();

// While one lives, allocations called for straight from a library whose file name contains
// `nameFragment` are also counted apart (a system library's, to tell its share from the
// program's own). Only libraries loaded when it is made are seen. The caller is known only where
// the allocator is replaced, not under a sanitizer.
class CountApart {
public:
    explicit CountApart(const char* nameFragment);
    ~CountApart();
    CountApart(const CountApart&) = delete;
    CountApart& operator=(const CountApart&) = delete;
};
// Of the allocations since start(), those counted apart.
uint64_t countedApart();
bool seesCallers();
// What the file names of the GL drivers contain (the software rasteriser's among them).
inline constexpr const char* kGLDriverFileName = "_dri.so";

} // namespace AllocationCounter
