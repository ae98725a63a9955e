// Methods of other areas this one calls, until theirs land.
#include "scene/HelloWorld.h"

void HelloWorld::hideSettingsView() {}
