#pragma once
// The model the framework runs on, named from the system's machine name ("iPhone7,1").

#include "QVExport.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QV_EXPORT DeviceType {
public:
    enum Case {
        iPhone2G, iPhone3G, iPhone3GS, iPhone4, iPhone4S, iPhone5, iPhone5C, iPhone5S, iPhone6, iPhone6Plus,
        iPhone6S, iPhone6SPlus, iPhoneSE, iPhone7, iPhone7Plus, iPhone8, iPhone8Plus, iPhoneX, iPhoneXS,
        iPhoneXSMax, iPhoneXR, iPodTouch1G, iPodTouch2G, iPodTouch3G, iPodTouch4G, iPodTouch5G, iPodTouch6G,
        iPad, iPad2, iPad3, iPad4, iPad5, iPad6, iPadMini, iPadMiniRetina, iPadMini3, iPadMini4, iPadAir,
        iPadAir2, iPadPro9Inch, iPadPro10p5Inch, iPadPro11Inch, iPadPro12Inch, simulator, notAvailable,
    };
    static constexpr std::size_t kCaseCount = notAvailable + 1;

    constexpr DeviceType(Case value) : case_(value) {}

    // The running device's type, from the machine name the device profile reports; computed
    // anew on every call.
    static DeviceType current();
    // The first case, in declaration order, whose machine names hold `machineName` exactly.
    static DeviceType forMachineName(std::string_view machineName);
    // The case whose raw value is `rawValue` exactly (case-sensitive).
    static std::optional<DeviceType> fromRawValue(std::string_view rawValue);
    static std::array<DeviceType, kCaseCount> allCases();

    Case value() const { return case_; }
    // The case's name, as written above.
    std::string rawValue() const;
    std::string displayName() const;
    // Empty for notAvailable.
    std::vector<std::string> modelIdentifiers() const;

    friend bool operator==(DeviceType, DeviceType) = default;

private:
    Case case_;
};
