#pragma once
// Where the floating widget's tab sits: against the screen's left edge, at the catalogue's
// fraction of the screen height for this app.

#include "QVExport.h"

#include "Geometry.h"

class View;

// The tab's centre: half its width in from the left edge, at `yLocation` of the screen height;
// the catalogue's "none" (-1) and 0 both mean half the height.
QV_EXPORT Point widgetTabCenter(double tabWidth, double screenHeight, double yLocation);

// Hides the facade's tab (every placement leaves it hidden until shown) and centres `tab` by the
// rule above, for the device's screen and the facade's catalogue look-up.
void placeWidgetTab(View& tab);
