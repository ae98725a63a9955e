/*
 * Places a copy of the bytes flush against an inaccessible page at the end of a private anonymous
 * mapping, so any read past the last byte faults.
 */
#include "GuardedBytes.h"

#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

GuardedBytes::GuardedBytes(const std::vector<uint8_t>& bytes) : size_(bytes.size())
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages give 8192 readable bytes, and the
    // copy starts at offset 3192.
    const size_t readable = (bytes.size() + page - 1) / page * page;
    regionSize_ = readable + page;
    region_ = ::mmap(nullptr, regionSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region_ == MAP_FAILED || ::mprotect(static_cast<uint8_t*>(region_) + readable, page, PROT_NONE) != 0)
        throw std::runtime_error("cannot map a guarded region");
    auto* end = static_cast<uint8_t*>(region_) + readable;
    std::memcpy(end - bytes.size(), bytes.data(), bytes.size());
    data_ = end - bytes.size();
}

GuardedBytes::~GuardedBytes()
{
    ::munmap(region_, regionSize_);
}
