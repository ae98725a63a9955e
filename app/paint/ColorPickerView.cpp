/*
 * Turns touches into a colour: a touch in the colour map sets hue and saturation by position, a
 * touch in the gradient bar sets brightness. Both paths share the stored hue, saturation and
 * brightness, and each update refreshes the swatch, hex text and RGB and HSL read-outs, and
 * reports the touch position to the parent. awakeFromLayout must run first, since it creates the
 * gradient view the touch and draw code use without checks. A touch in the strip at the top also
 * closes the palette.
 */
#include "paint/ColorPickerView.h"

#include "paint/ColorHSB.h"
#include "paint/PaintViewController.h"

#include "ui/ImageNamed.h"
#include "ui/LayoutClassRegistry.h"

#include <cstdio>

namespace {

constexpr Color kYellow{1, 1, 0, 1};
constexpr double kViewAnimationDuration = 0.3;

// Truncates rather than rounds: 1.0 gives 255, 0.999 gives 254.
int timesByteScale(double component) { return static_cast<int>(component * 255); }

} // namespace

void ColorPickerView::registerLayoutClass()
{
    // Lets a layout create this view by the class name; the empty frame is replaced by the
    // layout's.
    LayoutClassRegistry::shared().registerViewClass("ColorPickerView", [] {
        return LMRef<View>(lmInit(new ColorPickerView, [](ColorPickerView& view) { return view.initWithFrame({}); }));
    });
}

void ColorPickerView::registerBindings(LayoutBindings& bindings)
{
    // Any outlet may be missing from the layout; each use below checks it first.
    bindings.outlet("crossHairs", crossHairs_);
    bindings.outlet("brightnessBar", brightnessBar_);
    bindings.outlet("showColor", showColor_);
    bindings.outlet("colorInHex", colorInHex_);
    bindings.outlet("Rcoords", Rcoords_);
    bindings.outlet("Gcoords", Gcoords_);
    bindings.outlet("Bcoords", Bcoords_);
    bindings.outlet("Hcoords", Hcoords_);
    bindings.outlet("Scoords", Scoords_);
    bindings.outlet("Lcoords", Lcoords_);
    bindings.outlet("backgroundImageView", backgroundImageView_);
}

void ColorPickerView::awakeFromLayout()
{
    buttonView_ = nullptr;
    gradientView_ = GradientView::gradientViewWithFrame(kGradientFrame);
    gradientView_->setTheColor(kYellow);
    addSubview(gradientView_.get());
    sendSubviewToBack(gradientView_.get());
    setMultipleTouchEnabled(true);
    // The colour map is sent to the back after the gradient, so it ends up behind the gradient and
    // every layout view.
    LMRef<ImageView> map = ImageView::imageViewWithFrame(colorMatrixFrame_);
    map->setImage(imageNamed("colormap.png").get());
    addSubview(map.get());
    sendSubviewToBack(map.get());
    // Starts at mid brightness; hue and saturation keep whatever values they had.
    currentBrightness_ = 0.5;
    currentColor_ = Color{};
    // The platform draws a new view once; the bar needs its first gradient then.
    setNeedsDisplay();
    gradientView_->setupGradient();
}

void ColorPickerView::drawRect(BitmapContext& /*context*/, const Rect& /*rect*/)
{
    // The bar's x is brightness times the gradient's width.
    if (brightnessBar_)
        brightnessBar_->setCenter({currentBrightness_ * gradientView_->bounds().size.width, kBrightnessBarY});
    gradientView_->setupGradient();
    if (colorInHex_)
        (void)colorInHex_->setFontWithName("helvetica", 16);
    if (showColor_)
        sendSubviewToBack(showColor_.get());
}

// --- Touches ---------------------------------------------------------------------------------------

void ColorPickerView::dispatchTouchEvent(Point point)
{
    // The map is tested first, so a point in both areas goes to the map only; a point in neither
    // is ignored.
    if (RectContainsPoint(colorMatrixFrame_, point)) {
        animateView(crossHairs_.get(), point);
        updateHueSatWithMovement(point);
        crosshairPosition_ = point;
        if (parent_)
            parent_->setCrosshairPosition(point);
    } else if (RectContainsPoint(gradientView_->frame(), point)) {
        animateView(brightnessBar_.get(), {point.x, kBrightnessBarY});
        updateBrightnessWithMovement(point.x);
        gradientPosition_ = point;
        if (parent_)
            parent_->setGradientPosition(point);
    }
}

void ColorPickerView::touchesBegan(const ViewTouchSet& touches)
{
    for (const ViewTouch* touch : touches) {
        const Point location = touch->locationInView(this);
        dispatchTouchEvent(location);
        // Every touch in the set is dispatched, and any that begins above kCloseBarHeight also
        // closes the palette.
        if (location.y < kCloseBarHeight && parent_)
            parent_->closePalette();
    }
}

void ColorPickerView::touchesMoved(const ViewTouchSet& touches)
{
    // Moves only update the colour; they never close the palette.
    for (const ViewTouch* touch : touches)
        dispatchTouchEvent(touch->locationInView(this));
}

void ColorPickerView::animateView(View* view, Point position)
{
    if (!view)
        return;
    View::animateWithDuration(kViewAnimationDuration, [&] {
        view->setCenter(position);
        // Resetting the transform undoes any scaling left on the view.
        view->setTransform(AffineTransformIdentity);
    });
}

// --- The colour ------------------------------------------------------------------------------------

void ColorPickerView::updateHueSatWithMovement(Point point)
{
    // Hue runs 0 to 1 left to right across the map, saturation 1 at the top to 0 at the bottom: a
    // map at x 10, 200 wide, touched at x 110 gives hue 0.5.
    const double hue = (point.x - RectGetMinX(colorMatrixFrame_)) / colorMatrixFrame_.size.width;
    const double saturation = 1 - (point.y - RectGetMinY(colorMatrixFrame_)) / colorMatrixFrame_.size.height;
    // Kept, so that a later brightness pick and the shown colour keep this hue.
    currentHue_ = hue;
    currentSaturation_ = saturation;
    // The bar shows the picked hue and saturation at mid brightness.
    gradientView_->setTheColor(colorWithHSB(hue, saturation, 0.5));
    gradientView_->setupGradient();
    currentColor_ = colorWithHSB(hue, saturation, currentBrightness_);
    showPickedColor(currentColor_, hue, saturation, currentBrightness_);
}

void ColorPickerView::updateBrightnessWithMovement(double x)
{
    // The left edge gives 1.05 and the right 0.05; in a bar 300 wide, x 150 gives 0.55.
    currentBrightness_ = 1 - x / gradientView_->bounds().size.width + 0.05;
    showPickedColor(colorWithHSB(currentHue_, currentSaturation_, currentBrightness_), currentHue_,
                    currentSaturation_, currentBrightness_);
}

void ColorPickerView::showPickedColor(const Color& color, double hue, double saturation, double brightness)
{
    // The swatch and button get clamped colours, and the hex text clamps its own. The RGB
    // read-outs take the colour as given, so a component of 1.05 reads 267.
    const Color shown = clampedColor(color);
    if (showColor_)
        showColor_->setBackgroundColor(shown);
    if (buttonView_)
        buttonView_->setBackgroundColor(shown);
    if (colorInHex_)
        colorInHex_->setText(hexStringFromColor(color));
    getStringForRGB(color);
    getStringForHSL(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(brightness));
}

Color ColorPickerView::getColorShown() const
{
    // Rebuilt from the three stored values, then clamped.
    return clampedColor(colorWithHSB(currentHue_, currentSaturation_, currentBrightness_));
}

// --- Read-outs -------------------------------------------------------------------------------------

std::string ColorPickerView::hexStringFromColor(const Color& color)
{
    const Color c = clampedColor(color);
    // Eight bytes fit "#", six hex digits and the terminator; clamping keeps each byte at FF or
    // below.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", timesByteScale(c.red), timesByteScale(c.green),
                  timesByteScale(c.blue));
    return text;
}

void ColorPickerView::getStringForRGB(const Color& color)
{
    const struct { Label* label; double component; } readOuts[] = {
        {Rcoords_.get(), color.red}, {Gcoords_.get(), color.green}, {Bcoords_.get(), color.blue}};
    for (const auto& readOut : readOuts) {
        if (readOut.label)
            readOut.label->setText(std::to_string(timesByteScale(readOut.component)));
    }
}

void ColorPickerView::getStringForHSL(float hue, float saturation, float lightness)
{
    const struct { Label* label; float value; } readOuts[] = {
        {Hcoords_.get(), hue}, {Scoords_.get(), saturation}, {Lcoords_.get(), lightness}};
    for (const auto& readOut : readOuts) {
        if (readOut.label)
            readOut.label->setText(std::to_string(static_cast<int>(readOut.value * 255.0f)));
    }
}
