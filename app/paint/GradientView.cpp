/*
 * Builds the brightness bar's image. colorAt maps a point in 0..300 to a blend running white, then
 * the colour, then black. setupGradient samples that blend at the centre of each pixel across the
 * bar's width and writes a one-row RGBA image.
 */
#include "paint/GradientView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double mix(double from, double to, double t) { return from + (to - from) * t; }

Color mix(const Color& from, const Color& to, double t)
{
    return {mix(from.red, to.red, t), mix(from.green, to.green, t), mix(from.blue, to.blue, t), 1};
}

// Rounds to the nearest byte after holding the value to 0..1, so 0.5 gives 127.5 + 0.5, which
// truncates to 128.
uint8_t byteOf(double component) { return static_cast<uint8_t>(std::clamp(component, 0.0, 1.0) * 255 + 0.5); }

} // namespace

LMRef<GradientView> GradientView::gradientViewWithFrame(const Rect& frame)
{
    return lmInit(new GradientView, [&](GradientView& view) { return view.initWithFrame(frame); });
}

Color GradientView::colorAt(double x) const
{
    // For example, x = 75 gives t = 0.25, an even blend of white and the colour; x = 225 gives t =
    // 0.75, halfway from the colour to black.
    const double t = std::clamp(x / kGradientLength, 0.0, 1.0);
    const Color middle{theColor_.red, theColor_.green, theColor_.blue, 1};
    return t < 0.5 ? mix(Color::white(), middle, t * 2) : mix(middle, Color::black(), t * 2 - 1);
}

void GradientView::setupGradient()
{
    // One row, a pixel per point of the bar; the view stretches it to its height.
    const int width = std::max(1, static_cast<int>(std::lround(bounds().size.width)));
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        const Color c = colorAt(x + 0.5);
        uint8_t* pixel = &pixels[static_cast<size_t>(x) * 4];
        pixel[0] = byteOf(c.red);
        pixel[1] = byteOf(c.green);
        pixel[2] = byteOf(c.blue);
        pixel[3] = 255;
    }
    setImage(Image::imageWithPixels(width, 1, 8, 32, static_cast<size_t>(width) * 4, ColorModel::RGB,
                                    kImageAlphaPremultipliedLast, std::move(pixels))
                 .get());
}
