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

// The leak checker stops every thread of the process to scan it. At exit the GL driver's and the
// display's threads are ending (their queues and screens are torn down by exit handlers), and its
// tracer now and then crashes on a thread that is going. Here, with the tests over and nothing
// torn down yet, those threads all wait; the check runs once, and not again at exit.
void checkLeaksBeforeExit()
{
#ifdef GRAFONA_LEAK_CHECKED
    __lsan_do_leak_check();
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // GL tests draw through the software driver, which allocates and frees buffers on every draw.
    keepFreedMemoryInProcess();
    ::testing::InitGoogleTest(&argc, argv);
    // Machines without sound hardware have no OpenAL device: use the silent backend unless the
    // caller chose one, before OpenAL first reads its configuration.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // No shader cache: tests leave the user's cache alone, and the GL driver starts no cache
    // thread, whose thread-local storage the leak checker at exit now and then crashes reading.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Death tests fork; the thread-safe style re-executes the binary, which stays correct when a
    // test has started threads or a GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int failed = RUN_ALL_TESTS();
    checkLeaksBeforeExit();
    return failed;
}
