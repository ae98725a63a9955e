#pragma once
// A session bus of the test's own: a dbus-daemon on a socket in a temporary folder, with no
// services to start on demand (so no desktop program answers in the test's place), stopped at
// the end of the scope.

#include "TempFolder.h"

#include <string>
#include <sys/types.h>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The address clients connect to; empty when the daemon did not start.
    const std::string& address() const { return address_; }

private:
    TempFolder folder_;
    pid_t daemon_ = -1;
    std::string address_;
};
