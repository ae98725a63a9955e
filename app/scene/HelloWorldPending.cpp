// Methods other areas of the sketch screen own, as do-nothing bodies until theirs land.
#include "scene/HelloWorld.h"

void HelloWorld::hideBrushSizeView() {}
void HelloWorld::undoAction() {}
void HelloWorld::clearPaintLayer() {}
