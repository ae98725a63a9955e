// HelloWorld's paint panels at set-up: the colour picker, the palette, the brush-size and swatch
// panels, each wrapped into the node tree and parked off-screen until paint mode slides it in.

#include "scene/HelloWorld.h"

#include "Log.h"

namespace {

// Wraps a controller's view as a node of the given content size. The wrapper is neither positioned
// nor added to the tree here.
LMRef<LMUIViewWrapper> wrapperOf(ViewController& controller, Size contentSize)
{
    View* view = controller.view();
    LMRef<LMUIViewWrapper> wrapper = LMUIViewWrapper::wrapperForUIView(view);
    wrapper->setContentSize(contentSize);
    return wrapper;
}

} // namespace

// Builds the controllers and wraps their views into the tree. It returns false if
// paintPanelsLoaded fails, and in that case no controls are wired and only the palette has been
// added.
bool HelloWorld::setupPaintPanels()
{
    const double w = size_.width;
    const double h = size_.height;
    colorPickerViewController_ = ColorPickerViewController::controller();

    paintViewController_ = PaintViewController::controller();
    // The palette is 320 by 100, parked at y -45 and 15 left of centre, at z 2 and scale 0.95.
    paintViewWrapper_ = wrapperOf(*paintViewController_, {320, 100});
    paintViewWrapperPoint_ = {w / 2 - 15, -45};
    paintViewWrapper_->setPosition(paintViewWrapperPoint_);
    addChild(paintViewWrapper_.get(), 2);
    paintViewWrapper_->setScale(0.95f);

    brushSizeController_ = BrushSizeController::controller();
    brushSizeController_->setParent(this);
    BrushSizeController* brushPanel = brushSizeController_.get();
    chooseColorController_ = ChooseColorViewController::controller();
    chooseColorController_->setParent(this);
    // Every control used below must exist. One missing stops the set-up here.
    if (!paintPanelsLoaded())
        return false;
    // These actions capture the raw panel pointer, which stays valid while brushSizeController_
    // holds it.
    brushPanel->clearAllButton()->addAction([brushPanel](Control*) { brushPanel->clearAllButtonPressed(); },
                                            kControlEventTouchDown);
    brushPanel->centerImageButton()->addAction([brushPanel](Control*) { brushPanel->centerImageButtonPressed(); },
                                               kControlEventTouchDown);
    brushWrapperYPos_ = 240;
    brushSizeFillerYPos_ = 240;
    // The brush-size and swatch panels are wrapped at their own view bounds and added at z 0.
    for (auto [wrapper, controller] : {std::pair{&brushSizeWrapper_, static_cast<ViewController*>(brushPanel)},
                                       std::pair{&chooseColorWrapper_, static_cast<ViewController*>(chooseColorController_.get())}}) {
        *wrapper = wrapperOf(*controller, controller->view()->bounds().size);
        addChild(wrapper->get(), 0);
    }

    colorPickerWrapper_ = wrapperOf(*colorPickerViewController_, {320, 440});
    // The picker starts right of the screen, for example at 530 for a width of 320, at z 2.
    colorPickerWrapper_->setPosition({w + w / 2 + 50, h / 2 + 42});
    addChild(colorPickerWrapper_.get(), 2);
    colorPickerViewHidden_ = true;

    Slider* size = brushPanel->sizeSlider();
    // Value changes fire on every move, and sizeSliderFinished fires on touch up.
    size->addAction([this](Control*) { sizeSliderDidChange(); }, kControlEventValueChanged);
    size->addAction([this](Control*) { sizeSliderFinished(); }, kControlEventTouchUpInside);
    Slider* strength = brushPanel->paintStrengthSlider();
    strength->addAction([this](Control*) { paintStrengthDidChange(); }, kControlEventValueChanged);
    // Both panels park at the same point, kPanelParkOffset right of centre at y 240.
    const Point parked{w / 2 + kPanelParkOffset, static_cast<double>(brushWrapperYPos_)};
    brushSizeWrapper_->setPosition(parked);
    chooseColorWrapper_->setPosition(parked);
    brush_->setPosition({w / 2 + kPanelParkOffset, 220});
    paintViewController_->setParent(this);
    // Called once so the brush state matches the slider's starting value.
    sizeSliderDidChange();
    return true;
}

bool HelloWorld::paintPanelsLoaded()
{
    BrushSizeController& brushPanel = *brushSizeController_;
    // Checks each control the set-up uses. If any one is missing, the whole set is treated as not
    // loaded and the failure is logged.
    const bool loaded = colorPickerViewController_->pickerView() && paintViewController_->bucketView(1) &&
                        chooseColorController_->swatchButton(0) && brushPanel.sizeSlider() &&
                        brushPanel.paintStrengthSlider() && brushPanel.clearAllButton() && brushPanel.centerImageButton();
    if (!loaded)
        lmLog("Grafona: the paint panels' layouts could not be loaded");
    return loaded;
}
