/*
 * DeviceProfile::current is built from environment variables. The device variable picks the device
 * class, screen size and idiom; an unset variable quietly means the small phone, and an unknown
 * value, a different letter case included, means the same phone and one logged line. resetCurrent
 * makes the next current() read the environment again, setCurrent replaces the profile outright,
 * and the tests reset after themselves so no later test inherits their choice. System versions
 * compare as numbers, component by component.
 */
#include "foundation/DeviceProfile.h"

#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceProfileTest, DeviceVariableChoosesScreenAndIdiom)
{
    struct Case {
        const char* device;
        DeviceClass deviceClass;
        Size screen;
        UserInterfaceIdiom idiom;
        // Lines logged while the profile is read: 0 for a known or unset value, 1 for a value that
        // falls back.
        size_t logLines;
    };
    // "Tablet" falls back to the phone, so the device names are matched with their exact letter
    // case.
    const Case cases[] = {
        {nullptr, DeviceClass::Phone, {320, 480}, UserInterfaceIdiom::Phone, 0},
        {"phone480", DeviceClass::Phone, {320, 480}, UserInterfaceIdiom::Phone, 0},
        {"phone568", DeviceClass::Phone568, {320, 568}, UserInterfaceIdiom::Phone, 0},
        {"phone812", DeviceClass::Phone812, {375, 812}, UserInterfaceIdiom::Phone, 0},
        {"tablet", DeviceClass::Tablet, {768, 1024}, UserInterfaceIdiom::Pad, 0},
        {"Tablet", DeviceClass::Phone, {320, 480}, UserInterfaceIdiom::Phone, 1},
        {"watch", DeviceClass::Phone, {320, 480}, UserInterfaceIdiom::Phone, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device ? c.device : "(unset)");
        ScopedEnvironment environment;
        environment.set("GRAFONA_DEVICE", c.device);
        // Reset inside each case so current() reads the variable just set, not the profile of the
        // case before.
        DeviceProfile::resetCurrent();
        CaptureLog log;
        const DeviceProfile& profile = DeviceProfile::current();
        EXPECT_EQ(profile.deviceClass, c.deviceClass);
        EXPECT_EQ(profile.screenSize, c.screen);
        EXPECT_EQ(profile.idiom, c.idiom);
        EXPECT_EQ(log.lines().size(), c.logLines);
    }
    DeviceProfile::resetCurrent();
}

TEST(DeviceProfileTest, MachineNameAndSystemVersionCanBeChosen)
{
    ScopedEnvironment environment;
    environment.set("GRAFONA_MACHINE", "iPhone1,1");
    environment.set("GRAFONA_SYSTEM_VERSION", "9.3");
    DeviceProfile::resetCurrent();
    EXPECT_EQ(DeviceProfile::current().machineName, "iPhone1,1");
    EXPECT_EQ(DeviceProfile::current().systemVersion, "9.3");

    // forClass builds a profile that setCurrent then installs, and it stays current until the
    // reset below.
    DeviceProfile tablet = DeviceProfile::forClass(DeviceClass::Tablet);
    tablet.machineName = "x";
    DeviceProfile::setCurrent(tablet);
    EXPECT_EQ(DeviceProfile::current().machineName, "x");
    // The tablet class's idiom, Pad in the table above, has the underlying value 1.
    EXPECT_EQ(static_cast<int>(DeviceProfile::current().idiom), 1);
    DeviceProfile::resetCurrent();
}

TEST(DeviceProfileTest, MachineNameDefaultsToTheSystemsAndVersionToTheDefault)
{
    ScopedEnvironment environment;
    // Setting nullptr unsets the variables, so the defaults apply.
    environment.set("GRAFONA_MACHINE", nullptr);
    environment.set("GRAFONA_SYSTEM_VERSION", nullptr);
    const DeviceProfile profile = DeviceProfile::forClass(DeviceClass::Phone);
    EXPECT_FALSE(profile.machineName.empty());
    EXPECT_EQ(profile.systemVersion, DeviceProfile::kDefaultSystemVersion);
}

TEST(DeviceProfileTest, SystemVersionsCompareComponentByComponentAsNumbers)
{
    struct Case {
        const char* system;
        const char* other;
        std::strong_ordering expected;
    };
    // Components compare as numbers, so "8.10" is greater than "8.9", though as text it sorts
    // lower. A missing component equals a zero, so "8" equals "8.0" and "3.1.0" equals "3.1",
    // while "3.0.1" is less than "3.1".
    const Case cases[] = {
        {"7.1", "8.0", std::strong_ordering::less},      {"8.0", "8.0", std::strong_ordering::equal},
        {"8", "8.0", std::strong_ordering::equal},        {"3.1.0", "3.1", std::strong_ordering::equal},
        {"3.0.1", "3.1", std::strong_ordering::less},     {"8.10", "8.9", std::strong_ordering::greater},
        {"8.0.1", "8.0", std::strong_ordering::greater},  {"12.0", "9.0", std::strong_ordering::greater},
    };
    DeviceProfile profile;
    for (const Case& c : cases) {
        profile.systemVersion = c.system;
        EXPECT_TRUE(profile.compareSystemVersion(c.other) == c.expected) << c.system << " against " << c.other;
    }
}

} // namespace
