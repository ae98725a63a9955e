// Methods of the scene that other areas own: do-nothing bodies until they land.

#include "scene/HelloWorld.h"

void HelloWorld::hideSettingsView() {}
void HelloWorld::clearPaintLayer() {}
void HelloWorld::showInfoView() {}
