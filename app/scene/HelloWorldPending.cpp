// Methods other areas of the sketch screen own, as do-nothing bodies until theirs land.
#include "scene/HelloWorld.h"

void HelloWorld::photoSourceSheetClickedButtonAtIndex(int64_t) {}
void HelloWorld::saveImage() {}
void HelloWorld::emailButton() {}
void HelloWorld::instagramButton() {}
