#pragma once
// Where the launch puts the GL view, the zoom container and the overlay buttons on each device
// class: worked out from the window's bounds and the interface idiom alone.

#include "foundation/DeviceProfile.h"

#include "Geometry.h"

#include <optional>

struct LaunchLayout {
    // The container's size at the origin.
    Rect glViewFrame;
    // The zoom container's and the help overlay's size.
    Size containerSize;
    // The container is scaled by this about the window's centre when set.
    std::optional<double> containerScale;
    // The overlay buttons' images are drawn at this fraction of their size.
    double buttonImageScale = 1;
    bool isIphone5 = false;
    bool isIphoneX = false;
    bool isIpad = false;
};

LaunchLayout launchLayoutFor(const Rect& windowBounds, UserInterfaceIdiom idiom);

// The single-precision factors the layout uses, widened as the platform widens them.
inline constexpr double kTabletScale = static_cast<double>(2.15f);
inline constexpr double kTallPhoneScale = static_cast<double>(1.17f);
inline constexpr Size kClassicScreenSize{320, 480};
