/*
 * Tests of DeviceType's mappings among machine names, cases, raw values and display names, and of
 * Reachability's rule for deciding from a list of network interfaces whether the internet can be
 * reached. Machine names match only exactly and whole. current() reads the name through
 * DeviceProfile, which the test resets after setting the environment variable. Reachability takes
 * interfaces from a replaceable source that it asks on every call.
 */
#include "device/DeviceType.h"
#include "reachability/Reachability.h"

#include "ScopedEnvironment.h"
#include "foundation/DeviceProfile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DeviceTypeTest, MachineNamesMapToTheirModel)
{
    struct Case {
        const char* machine;
        DeviceType::Case type;
        const char* displayName;
    };
    // Each case checks the lookup and the display name together; a name missing from the table
    // gives notAvailable.
    const Case cases[] = {
        {"iPhone7,1", DeviceType::iPhone6Plus, "iPhone 6 Plus"},
        {"iPhone7,2", DeviceType::iPhone6, "iPhone 6"},
        {"iPad6,7", DeviceType::iPadPro12Inch, "iPad Pro 12 Inch"},
        {"iPad6,3", DeviceType::iPadPro9Inch, "iPad Pro 9 Inch"},
        {"iPad8,8", DeviceType::iPadPro12Inch, "iPad Pro 12 Inch"},
        {"iPad7,3", DeviceType::iPadPro10p5Inch, "iPad Pro 10.5 Inch"},
        {"iPod7,1", DeviceType::iPodTouch6G, "iPod Touch 6G"},
        {"iPhone1,1", DeviceType::iPhone2G, "iPhone 2G"},
        {"i386", DeviceType::simulator, "Simulator"},
        {"x86_64", DeviceType::simulator, "Simulator"},
        // Exact and whole: other letter case, prefixes and newer models are not in the table.
        {"iphone7,1", DeviceType::notAvailable, "Not Available"},
        {"iPhone7,", DeviceType::notAvailable, "Not Available"},
        {"iPhone7,1 ", DeviceType::notAvailable, "Not Available"},
        {"iPhone12,1", DeviceType::notAvailable, "Not Available"},
        {"", DeviceType::notAvailable, "Not Available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        const DeviceType type = DeviceType::forMachineName(c.machine);
        EXPECT_EQ(type, DeviceType(c.type));
        EXPECT_EQ(type.displayName(), c.displayName);
    }
}

TEST(DeviceTypeTest, CasesAreInDeclarationOrderAndEveryMachineNameIsUnique)
{
    const auto cases = DeviceType::allCases();
    // 45 cases in declaration order, with notAvailable last and owning no machine identifiers.
    ASSERT_EQ(cases.size(), 45u);
    EXPECT_EQ(cases.front().rawValue(), "iPhone2G");
    EXPECT_EQ(cases[20].rawValue(), "iPhoneXR");
    EXPECT_EQ(cases[42].rawValue(), "iPadPro12Inch");
    EXPECT_EQ(cases.back().rawValue(), "notAvailable");
    EXPECT_TRUE(DeviceType(DeviceType::notAvailable).modelIdentifiers().empty());

    std::set<std::string> seen;
    size_t total = 0;
    // Every identifier appears under one case only and maps back to that case, so forMachineName
    // inverts modelIdentifiers.
    for (DeviceType type : cases) {
        for (const std::string& identifier : type.modelIdentifiers()) {
            EXPECT_TRUE(seen.insert(identifier).second) << identifier;
            EXPECT_EQ(DeviceType::forMachineName(identifier), type) << identifier;
            ++total;
        }
    }
    // 88 identifiers spread over the 45 cases.
    EXPECT_EQ(total, 88u);
}

TEST(DeviceTypeTest, RawValuesAreCaseSensitive)
{
    EXPECT_EQ(DeviceType::fromRawValue("iPadMini4"), DeviceType(DeviceType::iPadMini4));
    // The raw value is the case name, so "simulator" matches here while its display name
    // "Simulator" does not.
    EXPECT_EQ(DeviceType::fromRawValue("simulator"), DeviceType(DeviceType::simulator));
    EXPECT_EQ(DeviceType::fromRawValue("ipadmini4"), std::nullopt);
    EXPECT_EQ(DeviceType::fromRawValue("Simulator"), std::nullopt);
    EXPECT_EQ(DeviceType::fromRawValue(""), std::nullopt);
}

TEST(DeviceTypeTest, CurrentReadsTheMachineNameOnEveryCall)
{
    ScopedEnvironment environment;
    environment.set("GRAFONA_MACHINE", "iPhone10,3");
    // The profile is reset after each change of the variable, so that current() builds it again
    // from the new name.
    DeviceProfile::resetCurrent();
    EXPECT_EQ(DeviceType::current(), DeviceType(DeviceType::iPhoneX));
    environment.set("GRAFONA_MACHINE", "Pixel");
    DeviceProfile::resetCurrent();
    // A name missing from the table gives notAvailable rather than an error.
    EXPECT_EQ(DeviceType::current(), DeviceType(DeviceType::notAvailable));
    // A final reset keeps later tests from seeing a profile built from this test's variable.
    DeviceProfile::resetCurrent();
}

TEST(ReachabilityTest, OnlyARunningInterfaceWithAnAddressBesidesLoopbackReaches)
{
    using Interface = Reachability::Interface;
    // The fields after the name are flags for up, running, loopback and having an address, as the
    // cases below vary them one at a time.
    const Interface loopback{"lo", true, true, true, true};
    const Interface wired{"eth0", true, true, false, true};
    const Interface down{"eth0", false, false, false, true};
    const Interface noCarrier{"eth0", true, false, false, true};
    const Interface noAddress{"eth0", true, true, false, false};
    struct Case {
        std::vector<Interface> interfaces;
        NetworkStatus status;
    };
    // Loopback alone, or any interface missing one flag, does not reach; a running, addressed
    // interface other than loopback gives ReachableViaWiFi.
    const Case cases[] = {
        {{}, NetworkStatus::NotReachable},
        {{loopback}, NetworkStatus::NotReachable},
        {{loopback, down, noCarrier, noAddress}, NetworkStatus::NotReachable},
        {{loopback, wired}, NetworkStatus::ReachableViaWiFi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reachability::statusForInterfaces(c.interfaces), c.status);
}

TEST(ReachabilityTest, AsksTheInterfaceSourceEveryTime)
{
    bool connected = false;
    // The source captures `connected` by reference, so a later change shows the next time the
    // source is asked.
    Reachability::setInterfaceSource([&] {
        return std::vector<Reachability::Interface>{{"wlan0", true, connected, false, true}};
    });
    const Reachability reachability = Reachability::reachabilityForInternetConnection();
    EXPECT_FALSE(reachability.isReachable());
    connected = true;
    EXPECT_EQ(reachability.currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    // An empty source returns Reachability to the system's own interface list.
    Reachability::setInterfaceSource({});
    // The system's list always has loopback, which alone never reaches.
    bool sawLoopback = false;
    for (const auto& interface : Reachability::systemInterfaces())
        sawLoopback = sawLoopback || interface.loopback;
    EXPECT_TRUE(sawLoopback);
}

}  // namespace
