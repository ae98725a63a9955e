#pragma once
// Counts the program's operator new calls while counting is on, so tests and benchmarks can
// check that a per-frame path allocates nothing. Linking this replaces the global operator new
// of the whole program.

#include <cstdint>

namespace AllocationCounter {

void start();
// Stops counting and answers the allocations made since start().
uint64_t stop();
uint64_t count();

} // namespace AllocationCounter
