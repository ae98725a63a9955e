/*
 * Decides reachability by listing network interfaces from a replaceable source on every call and
 * looking for one that is up, running, not loopback and has an IPv4 or IPv6 address. The source is
 * a process-wide function guarded by a mutex; when it is unset the code falls back to
 * systemInterfaces, which reads getifaddrs and merges entries by interface name.
 */
#include "reachability/Reachability.h"
#include "LMMutex.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <map>

namespace {

LMMutex gSourceMutex;
Reachability::InterfaceSource gSource LM_GUARDED_BY(gSourceMutex);

Reachability::InterfaceSource currentSource()
{
    LMLockGuard lock(gSourceMutex);
    // The source is returned as a copy, so it runs outside the lock and a concurrent
    // setInterfaceSource does not change a call already under way.
    return gSource ? gSource : Reachability::InterfaceSource(&Reachability::systemInterfaces);
}

bool isInternetAddress(const sockaddr* address)
{
    // getifaddrs entries can have a null address; those count as having none.
    return address && (address->sa_family == AF_INET || address->sa_family == AF_INET6);
}

}  // namespace

Reachability Reachability::reachabilityForInternetConnection()
{
    return Reachability();
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    return statusForInterfaces(currentSource()());
}

NetworkStatus Reachability::statusForInterfaces(const std::vector<Interface>& interfaces)
{
    for (const Interface& interface : interfaces) {
        // Any qualifying interface gives ReachableViaWiFi; this code never returns
        // ReachableViaWWAN.
        if (interface.up && interface.running && !interface.loopback && interface.hasAddress)
            return NetworkStatus::ReachableViaWiFi;
    }
    return NetworkStatus::NotReachable;
}

void Reachability::setInterfaceSource(InterfaceSource source)
{
    LMLockGuard lock(gSourceMutex);
    gSource = std::move(source);
}

// getifaddrs lists an interface once per address: the entries are merged by name.
std::vector<Reachability::Interface> Reachability::systemInterfaces()
{
    ifaddrs* list = nullptr;
    // A failed listing reads as no interfaces, which gives NotReachable.
    if (getifaddrs(&list) != 0)
        return {};
    std::map<std::string, Interface> byName;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // The first entry with a name creates its record; the flags are overwritten by each entry,
        // while hasAddress is OR-ed, so one IPv4 entry among link-layer ones marks the interface.
        Interface& interface = byName[entry->ifa_name];
        interface.name = entry->ifa_name;
        interface.up = (entry->ifa_flags & IFF_UP) != 0;
        interface.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        interface.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        interface.hasAddress = interface.hasAddress || isInternetAddress(entry->ifa_addr);
    }
    freeifaddrs(list);
    std::vector<Interface> interfaces;
    for (auto& [name, interface] : byName)
        interfaces.push_back(std::move(interface));
    return interfaces;
}
