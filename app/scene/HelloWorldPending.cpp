// Stand-ins for HelloWorld methods that other areas write; removed when theirs land.

#include "scene/HelloWorld.h"

void HelloWorld::hideSettingsView() {}
void HelloWorld::hideHelpAdjust() {}
void HelloWorld::hideHelpEffect() {}
void HelloWorld::hideHelpPaint() {}
void HelloWorld::centerImageButton() {}
void HelloWorld::eraserFinished() {}
