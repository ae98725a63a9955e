#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_THREAD__)
#define GRAFONA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRAFONA_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(GRAFONA_THREAD_SANITIZER)
#define GRAFONA_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAFONA_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef GRAFONA_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

void countOne()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace AllocationCounter {

void start()
{
    allocations = 0;
    counting = true;
}

uint64_t stop()
{
    counting = false;
    return allocations.load();
}

uint64_t count()
{
    return allocations.load();
}

bool seesAlignedAlloc()
{
#ifdef GRAFONA_THREAD_SANITIZER
    return false;
#else
    return true;
#endif
}

} // namespace AllocationCounter

#ifdef GRAFONA_SANITIZER_ALLOCATOR

// The sanitizer's runtime defines malloc itself; its hook sees every allocation, new included.
namespace {

void onMalloc(const volatile void*, size_t)
{
    countOne();
}

void onFree(const volatile void*)
{
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);

} // namespace

#else

// glibc's own allocator under its exported internal names: the replacements count, then forward.
// operator new reaches them through malloc and aligned_alloc.
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);

void* malloc(size_t size) noexcept
{
    countOne();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    countOne();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, size_t size) noexcept
{
    countOne();
    return __libc_realloc(memory, size);
}

void free(void* memory) noexcept
{
    __libc_free(memory);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    countOne();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *memory = block;
    return 0;
}

} // extern "C"

#endif
