/*
 * Computes where the widget tab's centre goes: half the tab's width in from the left edge, at a
 * fraction of the screen height taken from the facade's lookup.
 */
#include "widget/WidgetPlacement.h"

#include "PlovioManager.h"

#include "foundation/DeviceProfile.h"
#include "ui/View.h"

namespace {

constexpr double kNoLocation = -1;
constexpr double kMiddle = 0.5;

}  // namespace

Point widgetTabCenter(double tabWidth, double screenHeight, double yLocation)
{
    // A y of -1 or 0 becomes the middle, and any other value is used as given. For example, with a
    // 60-wide tab on an 800-high screen, 0.3 gives (30, 240) and 0 gives (30, 400).
    const double fraction = (yLocation == kNoLocation || yLocation == 0) ? kMiddle : yLocation;
    return {tabWidth / 2, screenHeight * fraction};
}

void placeWidgetTab(View& tab)
{
    // The lookup hides the tab that is shown now.
    const double y = PlovioManager::shared()->getWidgetYLocation();
    // The tab's current frame width is used, so the tab must already have its size before it is
    // placed.
    tab.setCenter(widgetTabCenter(tab.frame().size.width, DeviceProfile::current().screenSize.height, y));
}
