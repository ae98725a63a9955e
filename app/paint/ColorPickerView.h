#pragma once
// The colour picker's panel: a hue-saturation map with a crosshair, a brightness bar with a
// marker, a preview patch and hex, RGB and HSL read-outs. A touch on the map picks hue and
// saturation, a touch on the bar picks brightness; the chosen colour also goes to the bucket
// patch it edits, and the touch points to the palette, which keeps them per bucket.
//
// Made from the layout "ColorPickerViewController" (register the class first). The patch and the
// palette are not retained: the scene's panels outlive the picker's use of them.

#include "paint/GradientView.h"

#include "ui/ImageView.h"
#include "ui/Label.h"

#include <string>

class PaintViewController;

class ColorPickerView : public View {
public:
    // Makes "ColorPickerView" known to layout files.
    static void registerLayoutClass();

    // --- What it edits ----------------------------------------------------------------------------
    // The bucket patch that follows the chosen colour; null for none.
    void setShowColorView(View* patch) { buttonView_ = patch; }
    View* showColorView() const { return buttonView_; }
    void setParent(PaintViewController* palette) { parent_ = palette; }

    // --- Touches ----------------------------------------------------------------------------------
    // A point on the map picks hue and saturation, a point on the bar brightness; elsewhere nothing.
    void dispatchTouchEvent(Point point);
    // Picks at each touch; a touch above the picker's top bar (y < 70) also closes it.
    void touchesBegan(const ViewTouchSet& touches) override;
    void touchesMoved(const ViewTouchSet& touches) override;

    // --- The colour -------------------------------------------------------------------------------
    void updateHueSatWithMovement(Point point);
    void updateBrightnessWithMovement(double x);
    // Hue, saturation and brightness as picked, opaque, held to 0..1 so a bucket never gets a
    // component above 1.
    Color getColorShown() const;
    double currentHue() const { return currentHue_; }
    double currentSaturation() const { return currentSaturation_; }
    double currentBrightness() const { return currentBrightness_; }
    const Color& currentColor() const { return currentColor_; }
    Point crosshairPosition() const { return crosshairPosition_; }
    Point gradientPosition() const { return gradientPosition_; }

    // --- Read-outs --------------------------------------------------------------------------------
    // "#RRGGBB", each component held to 0..1 first.
    static std::string hexStringFromColor(const Color& color);
    // Each component × 255, truncated, not clamped.
    void getStringForRGB(const Color& color);
    // Each value × 255 in single precision, truncated.
    void getStringForHSL(float hue, float saturation, float lightness);

    // Places the brightness marker from the brightness and redraws the bar.
    void drawRect(BitmapContext& context, const Rect& rect) override;

    // --- Parts ------------------------------------------------------------------------------------
    GradientView* gradientView() const { return gradientView_.get(); }
    ImageView* crossHairs() const { return crossHairs_.get(); }
    ImageView* brightnessBar() const { return brightnessBar_.get(); }
    View* showColor() const { return showColor_.get(); }
    Label* colorInHex() const { return colorInHex_.get(); }
    Label* Rcoords() const { return Rcoords_.get(); }
    Label* Gcoords() const { return Gcoords_.get(); }
    Label* Bcoords() const { return Bcoords_.get(); }
    Label* Hcoords() const { return Hcoords_.get(); }
    Label* Scoords() const { return Scoords_.get(); }
    Label* Lcoords() const { return Lcoords_.get(); }

    void registerBindings(LayoutBindings& bindings) override;
    void awakeFromLayout() override;

    static constexpr Rect kColorMatrixFrame{{11, 170}, {298, 257}};
    static constexpr Rect kGradientFrame{{10, 115}, {296, 40}};
    // The height the brightness marker rides at, and the top bar that closes the picker.
    static constexpr double kBrightnessBarY = 135;
    static constexpr double kCloseBarHeight = 70;

protected:
    ColorPickerView() = default;

private:
    // Shows the colour on the preview and the bucket patch, and in the read-outs.
    void showPickedColor(const Color& color, double hue, double saturation, double brightness);
    static void animateView(View* view, Point position);

    LMRef<GradientView> gradientView_;
    LMRef<ImageView> crossHairs_, brightnessBar_, backgroundImageView_;
    LMRef<View> showColor_;
    LMRef<Label> colorInHex_, Rcoords_, Gcoords_, Bcoords_, Hcoords_, Scoords_, Lcoords_;
    Rect colorMatrixFrame_ = kColorMatrixFrame;
    double currentHue_ = 0;
    double currentSaturation_ = 0;
    double currentBrightness_ = 0.5;
    Color currentColor_;
    Point crosshairPosition_;
    Point gradientPosition_;
    View* buttonView_ = nullptr;
    PaintViewController* parent_ = nullptr;
};
