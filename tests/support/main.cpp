#include "foundation/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
