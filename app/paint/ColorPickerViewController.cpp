/*
 * A thin controller over the ColorPickerView that its layout loads. Every setter and getter first
 * finds that view through pickerView. When the view is not a ColorPickerView, the setters do
 * nothing and getSelectedColor returns a default Color. On disappearing, it writes the picked hue,
 * saturation and brightness to the user defaults as floats.
 */
#include "paint/ColorPickerViewController.h"

#include "foundation/UserDefaults.h"

LMRef<ColorPickerViewController> ColorPickerViewController::controller()
{
    // The view class is registered before the controller exists, so loading the layout later can
    // build a ColorPickerView.
    ColorPickerView::registerLayoutClass();
    return lmInit(new ColorPickerViewController,
                  [](ColorPickerViewController& controller) { return controller.initWithLayoutName(kLayoutName); });
}

ColorPickerView* ColorPickerViewController::pickerView()
{
    return dynamic_cast<ColorPickerView*>(view());
}

void ColorPickerViewController::setCrosshair(Point crosshair, Point gradient)
{
    // Each point is routed by where it falls, as if it had been touched: the crosshair to the map,
    // the gradient point to the bar.
    if (ColorPickerView* picker = pickerView()) {
        picker->dispatchTouchEvent(crosshair);
        picker->dispatchTouchEvent(gradient);
    }
}

void ColorPickerViewController::setCurrentButtonView(View* patch)
{
    if (ColorPickerView* picker = pickerView())
        picker->setShowColorView(patch);
}

void ColorPickerViewController::setParent(PaintViewController* palette)
{
    if (ColorPickerView* picker = pickerView())
        picker->setParent(palette);
}

Color ColorPickerViewController::getSelectedColor()
{
    ColorPickerView* picker = pickerView();
    return picker ? picker->getColorShown() : Color{};
}

void ColorPickerViewController::viewWillDisappear(bool /*animated*/)
{
    ColorPickerView* picker = pickerView();
    if (!picker)
        return;
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // Each value is narrowed from double to float before it is stored.
    defaults->setFloat("hue", static_cast<float>(picker->currentHue()));
    defaults->setFloat("sat", static_cast<float>(picker->currentSaturation()));
    defaults->setFloat("bright", static_cast<float>(picker->currentBrightness()));
}

void ColorPickerViewController::pressedAboutButton()
{
    View* about = aboutScreenViewController_ ? aboutScreenViewController_->view() : nullptr;
    View* picker = view();
    if (!about || !picker)
        return;
    // Added last, or moved there when it is shown already: on top of the picker's views.
    picker->addSubview(about);
}
