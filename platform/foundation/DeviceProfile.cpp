/*
 * Builds device profiles from a fixed table of classes plus the environment, and keeps one
 * process-wide current profile behind a mutex. forClass copies the table row for a class, then
 * adds the machine name and system version read afresh from the environment. current() builds its
 * profile from GRAFONA_DEVICE on first use, setCurrent replaces it, and resetCurrent drops it so
 * that the next current() reads the environment again.
 */
#include "DeviceProfile.h"

#include "Log.h"
#include "LMMutex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <sys/utsname.h>

namespace {

LMMutex gCurrentMutex;
std::unique_ptr<DeviceProfile> gCurrent LM_GUARDED_BY(gCurrentMutex);

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string systemMachineName()
{
    // GRAFONA_MACHINE wins over uname; a failing uname gives "".
    if (std::string configured = environment("GRAFONA_MACHINE"); !configured.empty())
        return configured;
    struct utsname info {};
    if (::uname(&info) != 0)
        return "";
    return info.machine;
}

struct ClassEntry {
    const char* name;
    DeviceClass deviceClass;
    Size screenSize;
    UserInterfaceIdiom idiom;
};

// The names parseClass accepts, and the size and idiom forClass copies; screenScale is not listed
// and stays 1.
constexpr ClassEntry kClasses[] = {
    {"phone480", DeviceClass::Phone, {320, 480}, UserInterfaceIdiom::Phone},
    {"phone568", DeviceClass::Phone568, {320, 568}, UserInterfaceIdiom::Phone},
    {"phone812", DeviceClass::Phone812, {375, 812}, UserInterfaceIdiom::Phone},
    {"tablet", DeviceClass::Tablet, {768, 1024}, UserInterfaceIdiom::Pad},
};

// Reads each run of digits: "8.10" gives [8, 10]. A component without digits counts as 0 ("1.x.3"
// gives [1, 0, 3]), trailing text after a number is dropped ("3.1beta" gives [3, 1]), and "" gives
// nothing.
std::vector<long> versionComponents(const std::string& version)
{
    std::vector<long> components;
    const char* text = version.c_str();
    while (*text) {
        char* end = nullptr;
        components.push_back(std::strtol(text, &end, 10));
        text = std::strchr(end, '.');
        if (!text)
            break;
        ++text;
    }
    return components;
}

DeviceProfile profileFromEnvironment()
{
    DeviceClass deviceClass = DeviceClass::Phone;
    const std::string requested = environment("GRAFONA_DEVICE");
    // An unknown name is logged and the Phone default stays.
    if (!requested.empty() && !DeviceProfile::parseClass(requested, deviceClass))
        lmLog("DeviceProfile: unknown GRAFONA_DEVICE \"%s\"; using phone480", lmLoggable(requested).c_str());
    return DeviceProfile::forClass(deviceClass);
}

} // namespace

std::strong_ordering DeviceProfile::compareSystemVersion(const std::string& version) const
{
    std::vector<long> ours = versionComponents(systemVersion);
    std::vector<long> theirs = versionComponents(version);
    // Zero-padding makes "3.1" and "3.1.0" both [3, 1, 0]; the vectors then compare element by
    // element.
    const size_t length = std::max(ours.size(), theirs.size());
    ours.resize(length);
    theirs.resize(length);
    return ours <=> theirs;
}

DeviceProfile DeviceProfile::forClass(DeviceClass deviceClass)
{
    DeviceProfile profile;
    // Each class has one row, so exactly one row is copied.
    for (const auto& entry : kClasses) {
        if (entry.deviceClass != deviceClass)
            continue;
        profile.deviceClass = entry.deviceClass;
        profile.screenSize = entry.screenSize;
        profile.idiom = entry.idiom;
    }
    profile.machineName = systemMachineName();
    profile.systemVersion = environment("GRAFONA_SYSTEM_VERSION");
    if (profile.systemVersion.empty())
        profile.systemVersion = kDefaultSystemVersion;
    return profile;
}

bool DeviceProfile::parseClass(const std::string& text, DeviceClass& deviceClass)
{
    for (const auto& entry : kClasses) {
        if (text == entry.name) {
            deviceClass = entry.deviceClass;
            return true;
        }
    }
    return false;
}

const DeviceProfile& DeviceProfile::current()
{
    LMLockGuard lock(gCurrentMutex);
    // The reference stays valid only until setCurrent or resetCurrent replaces the object.
    if (!gCurrent)
        gCurrent = std::make_unique<DeviceProfile>(profileFromEnvironment());
    return *gCurrent;
}

void DeviceProfile::setCurrent(const DeviceProfile& profile)
{
    LMLockGuard lock(gCurrentMutex);
    gCurrent = std::make_unique<DeviceProfile>(profile);
}

void DeviceProfile::resetCurrent()
{
    LMLockGuard lock(gCurrentMutex);
    gCurrent.reset();
}
