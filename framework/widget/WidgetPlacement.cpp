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
    const double fraction = (yLocation == kNoLocation || yLocation == 0) ? kMiddle : yLocation;
    return {tabWidth / 2, screenHeight * fraction};
}

void placeWidgetTab(View& tab)
{
    PlovioManager& manager = *PlovioManager::shared();
    if (View* shown = manager.widgetView())
        shown->setHidden(true);
    const double y = manager.getWidgetYLocation();
    tab.setCenter(widgetTabCenter(tab.frame().size.width, DeviceProfile::current().screenSize.height, y));
}
