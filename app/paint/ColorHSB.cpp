/*
 * Converts hue, saturation and brightness to RGB by splitting the hue circle into six sectors, and
 * holds RGB to 0..1 for display.
 */
#include "paint/ColorHSB.h"

#include <algorithm>
#include <cmath>

Color colorWithHSB(double hue, double saturation, double brightness, double alpha)
{
    // Only the fractional part of hue counts: hue 1.25 gives sector 1.5, index 1, f 0.5; hue -0.25
    // gives 0.75, then sector 4.5, index 4.
    const double sector = (hue - std::floor(hue)) * 6;
    const int index = static_cast<int>(sector) % 6;
    const double f = sector - std::floor(sector);
    const double v = brightness;
    const double p = v * (1 - saturation);
    const double q = v * (1 - saturation * f);
    const double t = v * (1 - saturation * (1 - f));
    switch (index) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    // Index 5, the last sector from magenta back to red.
    default: return {v, p, q, alpha};
    }
}

Color clampedColor(const Color& color)
{
    const auto unit = [](double c) { return std::clamp(c, 0.0, 1.0); };
    return {unit(color.red), unit(color.green), unit(color.blue), color.alpha};
}
