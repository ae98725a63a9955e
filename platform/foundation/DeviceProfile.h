#pragma once
// The device the program stands in for: screen size, interface idiom, machine name and system
// version. Chosen by $GRAFONA_DEVICE or --device ("phone480", "phone568", "phone812", "tablet";
// default phone480).

#include "Geometry.h"

#include <compare>
#include <string>

enum class DeviceClass { Phone, Phone568, Phone812, Tablet };

// The platform's idiom values: phone 0, tablet 1.
enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

struct DeviceProfile {
    DeviceClass deviceClass = DeviceClass::Phone;
    Size screenSize{320, 480};  // points, portrait
    double screenScale = 1;     // pixels per point
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    // The system's machine name: $GRAFONA_MACHINE if set, else the machine field of uname.
    std::string machineName;
    // $GRAFONA_SYSTEM_VERSION if set, else kDefaultSystemVersion.
    std::string systemVersion;

    Rect screenBounds() const { return {{0, 0}, screenSize}; }

    // The system version against `version`, component by component as numbers; a missing
    // component counts as 0 ("3.1" equals "3.1.0", "8.10" is above "8.9").
    std::strong_ordering compareSystemVersion(const std::string& version) const;

    // The profile of a device class, with the machine name and system version of this process.
    static DeviceProfile forClass(DeviceClass deviceClass);
    // Parses "phone480", "phone568", "phone812" or "tablet".
    static bool parseClass(const std::string& text, DeviceClass& deviceClass);

    // The profile in force: read from the environment on first use (an unknown $GRAFONA_DEVICE
    // is logged once and gives the phone), or the one a test set.
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
    // Forgets the profile in force, so that the next `current()` reads the environment again.
    static void resetCurrent();

    static constexpr const char* kDefaultSystemVersion = "12.0";
};
