#include "foundation/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define GRAFONA_LEAK_CHECKED 1
#endif
#endif

namespace {

// The leak checker stops every thread of the process to scan it. Here, with the tests over and
// nothing torn down yet, the GL driver's and the display's threads all wait; at exit they would be
// ending under it. The check runs once, and not again at exit.
void checkLeaksBeforeExit()
{
#ifdef GRAFONA_LEAK_CHECKED
    __lsan_do_leak_check();
#endif
}

} // namespace

#ifdef GRAFONA_LEAK_CHECKED
// The runtime's record of a thread's dynamically loaded thread-local blocks guesses a block's
// bounds from a header older C libraries put before it; with this one the guess for a GL driver
// module's block is garbage (a start of a few KiB, a length of many GiB), and the leak checker's
// tracer crashes reading it after the tests have passed. Without the record those blocks are not
// scanned: they hold only the driver's own allocations, which the suppressions already cover.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    // GL tests draw through the software driver, which allocates and frees buffers on every draw.
    keepFreedMemoryInProcess();
    ::testing::InitGoogleTest(&argc, argv);
    // Machines without sound hardware have no OpenAL device: use the silent backend unless the
    // caller chose one, before OpenAL first reads its configuration.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // No shader cache: tests leave the user's cache alone.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Death tests fork; the thread-safe style re-executes the binary, which stays correct when a
    // test has started threads or a GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int failed = RUN_ALL_TESTS();
    checkLeaksBeforeExit();
    return failed;
}
