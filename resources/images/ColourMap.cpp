// The colour picker's map: hue from left (0) to right (1), saturation from top (1) to bottom
// (0), full brightness, one pixel per point, so the picker's touch formula reads it back:
// pixel (x, y) is hue x / 298, saturation 1 − y / 257.

#include "ImageTable.h"
#include "Looks.h"

#include <cmath>

namespace {

constexpr int kMapWidth = 298;
constexpr int kMapHeight = 257;

void drawColourMap(Canvas& c)
{
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
            c.setPixel(x, y, hsb(double(x) / kMapWidth, 1 - double(y) / kMapHeight, 1));
}

// The picker button of the swatch panel: the same colours round a wheel.
void drawColourWheel(Canvas& c)
{
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, radius = cx - 2;
    const Shape disc = circle({cx, cy}, radius);
    c.paint(disc.box, [&](double x, double y) {
        const double angle = std::atan2(y - cy, x - cx) / (2 * M_PI) + 0.5;
        Rgba colour = hsb(angle, std::min(std::hypot(x - cx, y - cy) / radius, 1.0), 1);
        colour.a = std::clamp(0.5 - disc.distance(x, y), 0.0, 1.0);
        return colour;
    });
    c.fill(ring(disc, 1.5), grey(1));
}

} // namespace

void addColourMapImages(ImageTable& table)
{
    table.push_back({"colormap.png", kMapWidth, kMapHeight, true, drawColourMap});
    table.push_back({"gf_btn_colorpicker.png", 40, 40, false, drawColourWheel});
}
