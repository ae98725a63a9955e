/*
 * Maps device machine names to a fixed set of model cases through one static table, indexed by the
 * case's enum value. forMachineName and fromRawValue walk allCases in declaration order and
 * compare against the table's strings, while rawValue, displayName and modelIdentifiers read the
 * row for their own case. The table must therefore have exactly one row per Case, in the same
 * order as the enum.
 */
#include "device/DeviceType.h"

#include "foundation/DeviceProfile.h"

#include <initializer_list>
#include <utility>

namespace {

// One row per case: the case's name as text, the name shown to people, and every machine name that
// maps to it.
struct Entry {
    const char* rawValue;
    const char* displayName;
    // Backed by string literals, so the identifiers stay valid for the program's whole run;
    // notAvailable's list is empty, so no machine name can match it.
    std::initializer_list<const char*> modelIdentifiers;
};

// In declaration order: the look-up takes the first match.
const Entry kEntries[DeviceType::kCaseCount] = {
    {"iPhone2G", "iPhone 2G", {"iPhone1,1"}},
    {"iPhone3G", "iPhone 3G", {"iPhone1,2"}},
    {"iPhone3GS", "iPhone 3GS", {"iPhone2,1"}},
    {"iPhone4", "iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
    {"iPhone4S", "iPhone 4S", {"iPhone4,1"}},
    {"iPhone5", "iPhone 5", {"iPhone5,1", "iPhone5,2"}},
    {"iPhone5C", "iPhone 5C", {"iPhone5,3", "iPhone5,4"}},
    {"iPhone5S", "iPhone 5S", {"iPhone6,1", "iPhone6,2"}},
    {"iPhone6", "iPhone 6", {"iPhone7,2"}},
    {"iPhone6Plus", "iPhone 6 Plus", {"iPhone7,1"}},
    {"iPhone6S", "iPhone 6S", {"iPhone8,1"}},
    {"iPhone6SPlus", "iPhone 6S Plus", {"iPhone8,2"}},
    {"iPhoneSE", "iPhone SE", {"iPhone8,4"}},
    {"iPhone7", "iPhone 7", {"iPhone9,1", "iPhone9,3"}},
    {"iPhone7Plus", "iPhone 7 Plus", {"iPhone9,2", "iPhone9,4"}},
    {"iPhone8", "iPhone 8", {"iPhone10,1", "iPhone10,4"}},
    {"iPhone8Plus", "iPhone 8 Plus", {"iPhone10,2", "iPhone10,5"}},
    {"iPhoneX", "iPhone X", {"iPhone10,3", "iPhone10,6"}},
    {"iPhoneXS", "iPhone XS", {"iPhone11,2"}},
    {"iPhoneXSMax", "iPhone XS Max", {"iPhone11,4", "iPhone11,6"}},
    {"iPhoneXR", "iPhone XR", {"iPhone11,8"}},
    {"iPodTouch1G", "iPod Touch 1G", {"iPod1,1"}},
    {"iPodTouch2G", "iPod Touch 2G", {"iPod2,1"}},
    {"iPodTouch3G", "iPod Touch 3G", {"iPod3,1"}},
    {"iPodTouch4G", "iPod Touch 4G", {"iPod4,1"}},
    {"iPodTouch5G", "iPod Touch 5G", {"iPod5,1"}},
    {"iPodTouch6G", "iPod Touch 6G", {"iPod7,1"}},
    {"iPad", "iPad", {"iPad1,1", "iPad1,2"}},
    {"iPad2", "iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
    {"iPad3", "iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
    {"iPad4", "iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
    {"iPad5", "iPad 5", {"iPad6,11", "iPad6,12"}},
    {"iPad6", "iPad 6", {"iPad7,5", "iPad7,6"}},
    {"iPadMini", "iPad Mini", {"iPad2,5", "iPad2,6", "iPad2,7"}},
    {"iPadMiniRetina", "iPad Mini Retina", {"iPad4,4", "iPad4,5", "iPad4,6"}},
    {"iPadMini3", "iPad Mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
    {"iPadMini4", "iPad Mini 4", {"iPad5,1", "iPad5,2"}},
    {"iPadAir", "iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}},
    {"iPadAir2", "iPad Air 2", {"iPad5,3", "iPad5,4"}},
    {"iPadPro9Inch", "iPad Pro 9 Inch", {"iPad6,3", "iPad6,4"}},
    {"iPadPro10p5Inch", "iPad Pro 10.5 Inch", {"iPad7,3", "iPad7,4"}},
    {"iPadPro11Inch", "iPad Pro 11 Inch", {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
    {"iPadPro12Inch", "iPad Pro 12 Inch",
     {"iPad6,7", "iPad6,8", "iPad7,1", "iPad7,2", "iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}},
    {"simulator", "Simulator", {"i386", "x86_64"}},
    {"notAvailable", "Not Available", {}},
};

// Indexes the table by the enum's numeric value: row 0 belongs to the first case and the last row
// to notAvailable, so reordering the enum without the table mismatches every name.
const Entry& entry(DeviceType type)
{
    return kEntries[type.value()];
}

}  // namespace

DeviceType DeviceType::current()
{
    return forMachineName(DeviceProfile::current().machineName);
}

DeviceType DeviceType::forMachineName(std::string_view machineName)
{
    // Linear search over every case and every identifier; an exact, case-sensitive match is
    // required, so "iPhone7,1 " with a trailing blank matches nothing.
    for (DeviceType type : allCases()) {
        for (const char* identifier : entry(type).modelIdentifiers) {
            if (machineName == identifier)
                return type;
        }
    }
    // Any name no row lists, including an empty one, falls back to notAvailable rather than
    // failing.
    return notAvailable;
}

std::optional<DeviceType> DeviceType::fromRawValue(std::string_view rawValue)
{
    // Compares against each row's raw value, so fromRawValue(t.rawValue()) gives back t for every
    // case, and an unknown or empty text gives nullopt.
    for (DeviceType type : allCases()) {
        if (rawValue == entry(type).rawValue)
            return type;
    }
    return std::nullopt;
}

std::array<DeviceType, DeviceType::kCaseCount> DeviceType::allCases()
{
    // Expands an index pack 0 to kCaseCount - 1 into one DeviceType per case, so the array follows
    // declaration order and gains new cases without being edited.
    return [] <std::size_t... I>(std::index_sequence<I...>) {
        return std::array<DeviceType, kCaseCount>{DeviceType(static_cast<Case>(I))...};
    }(std::make_index_sequence<kCaseCount>());
}

std::string DeviceType::rawValue() const
{
    return entry(*this).rawValue;
}

std::string DeviceType::displayName() const
{
    return entry(*this).displayName;
}

std::vector<std::string> DeviceType::modelIdentifiers() const
{
    // Copies the row's literals into strings; notAvailable gives an empty vector.
    return {entry(*this).modelIdentifiers.begin(), entry(*this).modelIdentifiers.end()};
}
