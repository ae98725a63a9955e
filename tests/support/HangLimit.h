#pragma once
// How long a test waits for what must come before it calls it a hang. It catches hangs and
// measures nothing: a sanitizer build on a machine with three times the work it has cores for
// still gets there well inside it, and it stays well inside CTest's 300 s per test. Apart from
// TestSupport.h, so that the benchmarks that start a test X server have it without the test
// framework.

#include <chrono>

inline constexpr std::chrono::seconds kHangLimit{60};
