// Stand-ins for HelloWorld methods that other areas write; removed when theirs land.

#include "scene/HelloWorld.h"

void HelloWorld::hideHelpPaint() {}
bool HelloWorld::colorPickerViewHidden() const { return colorPickerViewHidden_; }
bool HelloWorld::chooseColorViewHidden() const { return true; }
bool HelloWorld::brushSizeViewHidden() const { return brushSizeViewHidden_; }
void HelloWorld::showBrushSizeView() {}
void HelloWorld::hideBrushSizeView() {}
void HelloWorld::showChooseColorView() {}
void HelloWorld::hideChooseColorView() {}
void HelloWorld::showColorPickerView() {}
void HelloWorld::hideColorPickerView() {}
void HelloWorld::showColorPickerViewWithCrossHair(Point, Point) {}
void HelloWorld::setEraserEnabled() {}
void HelloWorld::setEraserDisabled() {}
void HelloWorld::setEraserNotUsed() {}
void HelloWorld::eraserFinished() {}
void HelloWorld::setPaintButtonColorWithR(float, float, float) {}
void HelloWorld::clearAllButton() {}
void HelloWorld::centerImageButton() {}
void HelloWorld::sizeSliderDidChange() {}
void HelloWorld::sizeSliderFinished() {}
void HelloWorld::paintStrengthDidChange() {}
