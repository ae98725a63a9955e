#include "launch/LaunchLayout.h"

namespace {

constexpr double kTallPhoneHeight = 568;
constexpr double kNotchedPhoneHeight = 812;
constexpr double kTabletButtonScale = 0.75;

} // namespace

LaunchLayout launchLayoutFor(const Rect& windowBounds, UserInterfaceIdiom idiom)
{
    LaunchLayout layout;
    layout.isIpad = idiom == UserInterfaceIdiom::Pad;
    const double height = windowBounds.size.height;
    layout.isIphoneX = height == kNotchedPhoneHeight;
    layout.isIphone5 = height == kTallPhoneHeight || layout.isIphoneX;

    layout.glViewFrame = layout.isIpad ? Rect{PointZero, kClassicScreenSize} : windowBounds;
    layout.containerSize = layout.isIpad ? kClassicScreenSize : windowBounds.size;
    if (layout.isIphoneX)
        layout.containerSize = {320, kTallPhoneHeight};

    if (layout.isIpad) {
        layout.containerScale = kTabletScale;
        layout.buttonImageScale = kTabletButtonScale;
    } else if (layout.isIphoneX) {
        layout.containerScale = kTallPhoneScale;
    }
    return layout;
}
