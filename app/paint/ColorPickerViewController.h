#pragma once
// The screen of the colour picker: its view is the ColorPickerView of the layout
// "ColorPickerViewController". The palette points it at a bucket and restores that bucket's
// touch points; closing it keeps the picked hue, saturation and brightness in the user defaults.

#include "about/AboutScreenViewController.h"
#include "paint/ColorPickerView.h"

#include "ui/ViewController.h"

class PaintViewController;

class ColorPickerViewController : public ViewController {
public:
    // Registers the picker's view class, then makes the controller (its view loads on first use).
    static LMRef<ColorPickerViewController> controller();

    // The loaded view; null when the layout could not be loaded.
    ColorPickerView* pickerView();

    // Replays the two touch points, so the picker shows the colour they pick.
    void setCrosshair(Point crosshair, Point gradient);
    // The bucket patch that follows the chosen colour.
    void setCurrentButtonView(View* patch);
    void setParent(PaintViewController* palette);
    Color getSelectedColor();

    // The about view the about button shows inside the picker; nothing sets it, so by default
    // the button does nothing.
    AboutScreenViewController* aboutScreenViewController() const { return aboutScreenViewController_.get(); }
    void setAboutScreenViewController(AboutScreenViewController* about) { aboutScreenViewController_ = LMRef(about); }
    void pressedAboutButton();

    // Writes "hue", "sat" and "bright" (floats) to the user defaults.
    void viewWillDisappear(bool animated) override;

    static constexpr const char* kLayoutName = "ColorPickerViewController";

protected:
    ColorPickerViewController() = default;

private:
    LMRef<AboutScreenViewController> aboutScreenViewController_;
};
