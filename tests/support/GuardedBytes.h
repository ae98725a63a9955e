#pragma once
// A copy of some bytes that ends where readable memory ends: the page after them cannot be read,
// so a reader that goes past their end faults at once, in every build.

#include <cstddef>
#include <cstdint>
#include <vector>

class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* region_ = nullptr;
    size_t regionSize_ = 0;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
