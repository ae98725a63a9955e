// Do-nothing bodies of methods other areas are building.

#include "scene/HelloWorld.h"

void HelloWorld::hideSettingsView() {}
void HelloWorld::hideHelpAdjust() {}
void HelloWorld::hideHelpEffect() {}
void HelloWorld::hideHelpPaint() {}

Color HelloWorld::paletteColor() const { return ColorMake(0, 86.0 / 255, 211.0 / 255); }
void HelloWorld::paletteSetColor(float, float, float) {}
void HelloWorld::paletteButton4Pressed() {}
void HelloWorld::setPaintStrengthSlider(float) {}
void HelloWorld::pickerSetCrosshair(Point, Point) {}
