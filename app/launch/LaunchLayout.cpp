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

    layout.containerSize = layout.isIpad ? kClassicScreenSize : windowBounds.size;
    if (layout.isIphoneX)
        layout.containerSize = {320, kTallPhoneHeight};
    // The GL view fills the container, so the canvas is what the container shows: a view of the
    // 812-point screen's size would put the scene below the container's visible part.
    layout.glViewFrame = {PointZero, layout.containerSize};

    if (layout.isIpad) {
        layout.containerScale = kTabletScale;
        layout.buttonImageScale = kTabletButtonScale;
    } else if (layout.isIphoneX) {
        layout.containerScale = kTallPhoneScale;
    }
    return layout;
}
