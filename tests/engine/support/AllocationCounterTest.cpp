// The shared allocation counter sees every way the engine takes memory, not only operator new:
// the object array grows with realloc.

#include "AllocationCounter.h"
#include "support/LMArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Stores through a volatile pointer so the compiler cannot drop an allocation it sees freed.
void* volatile sink = nullptr;

uint64_t allocationsOf(const std::function<void()>& work)
{
    AllocationCounter::start();
    work();
    return AllocationCounter::stop();
}

TEST(AllocationCounter, CountsEveryAllocatorEntry)
{
    const struct {
        std::string name;
        std::function<void()> work;
    } cases[] = {
        {"malloc", [] { sink = std::malloc(24); std::free(sink); }},
        {"calloc", [] { sink = std::calloc(3, 8); std::free(sink); }},
        {"aligned_alloc", [] { sink = std::aligned_alloc(64, 128); std::free(sink); }},
        {"new", [] { sink = new int(3); delete static_cast<int*>(sink); }},
        {"aligned new", [] {
             struct alignas(64) Wide { char bytes[64]; };
             sink = new Wide;
             delete static_cast<Wide*>(sink);
         }},
    };
    for (const auto& c : cases) {
        if (c.name == "aligned_alloc" && !AllocationCounter::seesAlignedAlloc())
            continue;
        EXPECT_EQ(allocationsOf(c.work), 1u) << c.name;
    }

    void* block = std::malloc(8);
    EXPECT_EQ(allocationsOf([&] { sink = std::realloc(block, 4096); }), 1u) << "realloc";
    std::free(sink);
}

// A system library's own allocations can be told from the program's: strdup allocates inside
// the C library.
TEST(AllocationCounter, CountsALibrarysCallsApart)
{
    if (!AllocationCounter::seesCallers())
        GTEST_SKIP() << "the sanitizer's allocator does not tell who called it";
    const AllocationCounter::CountApart cLibrary("libc.so");
    AllocationCounter::start();
    sink = strdup("copied by the C library");
    std::free(sink);
    sink = std::malloc(24);
    std::free(sink);
    sink = new int(3);
    delete static_cast<int*>(sink);
    EXPECT_EQ(AllocationCounter::stop(), 3u);
    EXPECT_EQ(AllocationCounter::countedApart(), 1u) << "strdup's, not malloc's or new's";
}

TEST(AllocationCounter, SeesTheObjectArrayGrow)
{
    LMRef<LMArray> array = LMArray::arrayWithCapacity(1);
    LMRef<LMArray> item = LMArray::array();
    array->addObject(item.get());
    EXPECT_GE(allocationsOf([&] { array->addObject(item.get()); }), 1u);
    EXPECT_EQ(allocationsOf([&] { array->removeLastObject(); }), 0u);
}

} // namespace
