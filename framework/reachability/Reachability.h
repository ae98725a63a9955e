#pragma once
// Whether the network can be reached: true while some interface other than loopback is up and
// running with an address. Read from the system's interface list on every ask.

#include "QVExport.h"

#include <functional>
#include <string>
#include <vector>

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class QV_EXPORT Reachability {
public:
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 or IPv6 address
    };
    // Lists the system's interfaces; tests replace it.
    using InterfaceSource = std::function<std::vector<Interface>()>;

    static Reachability reachabilityForInternetConnection();

    // A local network counts as the wireless one: this machine has no cellular link.
    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

    // The status `interfaces` give.
    static NetworkStatus statusForInterfaces(const std::vector<Interface>& interfaces);

    // Replaces where interfaces come from for every Reachability; an empty source restores the
    // system's list.
    static void setInterfaceSource(InterfaceSource source);
    static std::vector<Interface> systemInterfaces();

private:
    Reachability() = default;
};
