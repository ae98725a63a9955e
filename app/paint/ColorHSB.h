#pragma once
// Colours from hue, saturation and brightness, as the colour picker makes them. Brightness is not
// clamped (the picker's bar reaches 1.05), so components may exceed 1: clamp before anything
// turns them into bytes.

#include "ui/Color.h"

// Hue wraps (1 is 0 again); saturation and brightness are taken as given.
Color colorWithHSB(double hue, double saturation, double brightness, double alpha = 1);
// Each of red, green and blue held to 0..1; alpha as it was.
Color clampedColor(const Color& color);
