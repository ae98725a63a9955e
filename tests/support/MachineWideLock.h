#pragma once
// Held by a test that changes what every process on the machine sees (the clock), so that no two
// such tests run at once, whichever run or build of the tests they belong to. Within one CTest
// run no other test runs beside them either (suites named *MachineWideTest run alone).

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class MachineWideLock {
public:
    MachineWideLock()
    {
        const std::string path = (std::filesystem::temp_directory_path() / "grafona-machine-wide.lock").string();
        descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor_ >= 0)
            ::flock(descriptor_, LOCK_EX);  // let go when closed, or when the process ends
    }
    ~MachineWideLock()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    MachineWideLock(const MachineWideLock&) = delete;
    MachineWideLock& operator=(const MachineWideLock&) = delete;

private:
    int descriptor_ = -1;
};
