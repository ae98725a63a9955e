// Do-nothing bodies of methods other areas are building.

#include "scene/HelloWorld.h"

void HelloWorld::hideSettingsView() {}
void HelloWorld::hideHelpAdjust() {}
void HelloWorld::hideHelpEffect() {}
void HelloWorld::hideHelpPaint() {}
void HelloWorld::centerImageButton() {}
