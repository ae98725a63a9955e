#pragma once
// Makes writes fail the way a full disk does, without filling one.

#include <csignal>
#include <sys/resource.h>

// While alive, writing past `bytes` into any file of this process fails with EFBIG (the kernel's
// file-size limit, with the signal it would send ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit savedLimit_ {};
    struct sigaction savedAction_ {};
};
