/*
 * Counts heap allocations in a few atomics: start() zeroes the counters and turns counting on, and
 * stop() turns it off and reads the total. Without a sanitizer, the C allocator's entry points are
 * replaced by functions that count and then forward to glibc's internal ones. They pass their
 * return address along, so that a CountApart can also count allocations whose direct caller lies
 * in a chosen library's executable segments. Under a sanitizer, a malloc hook counts instead, with
 * no caller known. CountApart fills the range table before it publishes the table's size, so the
 * allocation path reads the table without a lock.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <link.h>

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
std::atomic<uint64_t> apartAllocations{0};

// The address ranges of the libraries counted apart, found once when counting apart begins, so
// that telling an allocation's caller costs a few comparisons and takes no lock.
struct AddressRange {
    uintptr_t begin = 0, end = 0;
};
constexpr int kMaxApartRanges = 32;
// Written only by findLoadedRanges before apartRangeCount is stored with release, so the acquire
// load in callerApart sees the entries already filled.
AddressRange apartRanges[kMaxApartRanges];
std::atomic<int> apartRangeCount{0};

int findLoadedRanges(const char* fragment)
{
    struct Search {
        const char* fragment;
        int found;
    } search{fragment, 0};
    // Visits each loaded object. An object whose name contains the fragment adds its executable
    // PT_LOAD segments, up to kMaxApartRanges across all matches.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, s.fragment))
                return 0;
            for (int i = 0; i < info->dlpi_phnum && s.found < kMaxApartRanges; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
                    // A segment with p_vaddr 0x1000 and p_memsz 0x2000, in a library loaded at
                    // 0x7f0000000000, gives the range [0x7f0000001000, 0x7f0000003000).
                    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                    apartRanges[s.found++] = {begin, begin + segment.p_memsz};
                }
            }
            // Returning 0 keeps the iteration going, so several matching libraries all add their
            // ranges.
            return 0;
        },
        &search);
    return search.found;
}

bool callerApart(const void* caller)
{
    const auto address = reinterpret_cast<uintptr_t>(caller);
    const int count = apartRangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (address >= apartRanges[i].begin && address < apartRanges[i].end)
            return true;
    }
    return false;
}

void countOne(const void* caller = nullptr)
{
    // Checked first, so an allocation made outside start()..stop() costs one relaxed load.
    if (!counting.load(std::memory_order_relaxed))
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A null caller, which is what the sanitizer hook passes, is never counted apart.
    if (caller && callerApart(caller))
        apartAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace AllocationCounter {

void start()
{
    // Both counters are zeroed before counting is switched on, so a new run starts from nothing.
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

CountApart::CountApart(const char* nameFragment)
{
    apartRangeCount.store(findLoadedRanges(nameFragment), std::memory_order_release);
}

CountApart::~CountApart()
{
    // A count of 0 makes callerApart test no range; the stale entries are overwritten by the next
    // CountApart.
    apartRangeCount.store(0, std::memory_order_release);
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

// Initialised at load time, so the hooks are in place before main; the int exists only to make the
// call.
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
    // The return address is the instruction in the code that called malloc, which callerApart
    // tests against the library ranges.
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
    // Frees are forwarded without being counted; only allocations count.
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
    // Forwarded to the same glibc memalign as memalign itself.
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size) noexcept
{
    // The alignment must be a power of two and a multiple of sizeof(void*). With 8-byte pointers,
    // 16 passes, 12 fails the multiple test, and 24 fails the power-of-two test (24 & 23 is 16). A
    // rejected call counts nothing and leaves *memory untouched.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countOne(__builtin_return_address(0));
    void* block = __libc_memalign(alignment, size);
    // A failed allocation has already been counted.
    if (!block)
        return ENOMEM;
    *memory = block;
    return 0;
}

} // extern "C"

#endif
