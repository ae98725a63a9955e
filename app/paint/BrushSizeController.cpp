/*
 * Builds the brush panel from the layout "BrushSize", binds its four outlets by name, and passes
 * the two button presses on to the parent scene when one is set.
 */
#include "paint/BrushSizeController.h"

#include "scene/HelloWorld.h"

LMRef<BrushSizeController> BrushSizeController::controller()
{
    return lmInit(new BrushSizeController,
                  [](BrushSizeController& controller) { return controller.initWithLayoutName("BrushSize"); });
}

void BrushSizeController::registerBindings(LayoutBindings& bindings)
{
    // These names must match the outlet names in the layout, or the outlet stays empty.
    bindings.outlet("sizeSlider", sizeSlider_);
    bindings.outlet("paintStrengthSlider", paintStrengthSlider_);
    bindings.outlet("clearAllButton", clearAllButton_);
    bindings.outlet("centerImageButton", centerImageButton_);
}

void BrushSizeController::clearAllButtonPressed()
{
    // Without a parent the press is ignored.
    if (parent_)
        parent_->clearAllButton();
}

void BrushSizeController::centerImageButtonPressed()
{
    if (parent_)
        parent_->centerImageButton();
}

void BrushSizeController::touchesEnded(const ViewTouchSet& /*touches*/) {}
