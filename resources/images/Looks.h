#pragma once
// Helpers that several families of looks share.

#include "Canvas.h"

// A square in which an icon is drawn, addressed in fractions of its side.
struct IconFrame {
    double x = 0, y = 0, size = 0;
    Point at(double u, double v) const { return {x + u * size, y + v * size}; }
    Rect rect(double u0, double v0, double u1, double v1) const
    {
        return RectMake(x + u0 * size, y + v0 * size, (u1 - u0) * size, (v1 - v0) * size);
    }
    double of(double fraction) const { return fraction * size; }
};

// The whole canvas, or its centred square shrunk by `margin` on each side, as an icon frame.
IconFrame iconFrame(const Canvas& canvas, double margin);

// Hue, saturation and brightness (0..1 each) as a colour: the colour picker's model.
Rgba hsb(double hue, double saturation, double brightness);

// A rounded panel with a soft top-to-bottom shade and a thin light border: cards, panels and
// panel buttons.
void drawCard(Canvas& canvas, const Rect& rect, double radius, const Rgba& top, const Rgba& bottom,
              const Rgba& border);

// A soft round stamp: white (or `colour`) with alpha falling from the centre to the edge.
void drawSoftDisc(Canvas& canvas, const Rgba& colour, double hardness);
