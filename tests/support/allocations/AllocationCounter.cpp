#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>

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
std::atomic<const char*> apartLibrary{nullptr};
std::atomic<uint64_t> apartAllocations{0};

// Whether code at `caller` lies in a library whose file name contains `fragment` (dladdr reads
// the loader's tables and allocates nothing).
bool callerIn(const void* caller, const char* fragment)
{
    Dl_info info{};
    return caller && dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, fragment);
}

void countOne(const void* caller = nullptr)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    const char* fragment = apartLibrary.load(std::memory_order_relaxed);
    if (fragment && callerIn(caller, fragment))
        apartAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace AllocationCounter {

void start()
{
    allocations = 0;
    apartAllocations = 0;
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

void countApartCallsFrom(const char* nameFragment)
{
    apartLibrary = nameFragment;
}

uint64_t countedApart()
{
    return apartAllocations.load();
}

bool seesCallers()
{
#ifdef GRAFONA_SANITIZER_ALLOCATOR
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
    countOne(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    countOne(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* memory, size_t size) noexcept
{
    countOne(__builtin_return_address(0));
    return __libc_realloc(memory, size);
}

void free(void* memory) noexcept
{
    __libc_free(memory);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    countOne(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    countOne(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countOne(__builtin_return_address(0));
    void* block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *memory = block;
    return 0;
}

} // extern "C"

#endif
