#pragma once
// The colour picker's brightness bar: a gradient from white through `theColor` to black, left to
// right over 300 points. It shows the gradient as its image, so any renderer that draws image
// views draws it; `setupGradient` rebuilds that image after the colour changed.

#include "ui/ImageView.h"

class GradientView : public ImageView {
public:
    static LMRef<GradientView> gradientViewWithFrame(const Rect& frame);

    const Color& theColor() const { return theColor_; }
    void setTheColor(const Color& color) { theColor_ = color; }

    // Three evenly spaced stops: white, `theColor` made opaque, black.
    void setupGradient();

    // The length the stops are spread over; the bar itself is a little narrower.
    static constexpr double kGradientLength = 300;

protected:
    GradientView() = default;

private:
    // The colour at `x` points from the left edge (the stops span 0..300).
    Color colorAt(double x) const;

    Color theColor_ = Color::white();
};
