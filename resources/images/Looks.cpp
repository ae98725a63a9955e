/*
 * Shared drawing helpers for the looks: a centred square icon frame, an HSB-to-RGB conversion, a
 * shaded card with a rim, and a radial soft disc used for brush stamps.
 */
#include "Looks.h"

#include <algorithm>
#include <cmath>

IconFrame iconFrame(const Canvas& canvas, double margin)
{
    const double side = std::min(canvas.width(), canvas.height()) - 2 * margin;
    return {(canvas.width() - side) / 2, (canvas.height() - side) / 2, side};
}

Rgba hsb(double hue, double saturation, double brightness)
{
    // The hue wraps into 0..1 before it is scaled to six sectors: hue 1.25 gives h = 1.5, sector 1
    // and f = 0.5.
    const double h = (hue - std::floor(hue)) * 6;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double v = brightness, p = v * (1 - saturation), q = v * (1 - saturation * f),
                 t = v * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
    }
}

void drawCard(Canvas& canvas, const Rect& rect, double radius, const Rgba& top, const Rgba& bottom,
              const Rgba& border)
{
    const Shape card = roundedRect(rect, radius);
    canvas.fillVertical(card, top, bottom);
    canvas.fill(ring(card, 1.5), border);
}

void drawSoftDisc(Canvas& canvas, const Rgba& colour, double hardness)
{
    // Zero a pixel inside the edge, so the stamp's border pixels are fully transparent.
    const double cx = canvas.width() / 2.0, cy = canvas.height() / 2.0, radius = std::min(cx, cy) - 1;
    canvas.paint({0, 0, canvas.width(), canvas.height()}, [&](double x, double y) {
        const double r = std::min(std::hypot(x - cx, y - cy) / radius, 1.0);
        Rgba c = colour;
        // Alpha falls from full at the centre to zero at the radius. Harder discs keep a flatter
        // centre; hardness 0.5 uses exponents 5 and 2.25.
        c.a *= std::pow(1 - std::pow(r, 2 + hardness * 6), 1.5 + (1 - hardness) * 1.5);
        return c;
    });
}
