#pragma once
// The bundle generator's one drawing surface: 8-bit RGBA (or opaque RGB) pixels, top-down
// coordinates in pixels, and a single compositing primitive that every look goes through.

#include "Shapes.h"
#include "image/BitmapContext.h"
#include "text/StringDrawing.h"

#include <functional>
#include <string>

// A straight (not premultiplied) colour, components 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

inline Rgba grey(double level, double alpha = 1) { return {level, level, level, alpha}; }
inline Rgba mix(const Rgba& from, const Rgba& to, double t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

class Canvas {
public:
    // Transparent, or (opaque) black with no alpha channel in the written file.
    Canvas(int width, int height, bool opaque);

    int width() const { return context_->width(); }
    int height() const { return context_->height(); }
    bool opaque() const { return opaque_; }

    // Composites `source` (its alpha already holding the coverage) over every pixel of `box`,
    // sampled at pixel centres. The one way pixels are drawn.
    using Source = std::function<Rgba(double x, double y)>;
    void paint(const Box& box, const Source& source);

    // The shape's inside in one colour, anti-aliased over one pixel.
    void fill(const Shape& shape, const Rgba& colour);
    // The same with a colour running from `top` to `bottom` over the shape's box.
    void fillVertical(const Shape& shape, const Rgba& top, const Rgba& bottom);
    // The whole canvas in one colour.
    void fillAll(const Rgba& colour) { fill(rectangle({{0, 0}, {double(width()), double(height())}}), colour); }
    // Text centred on `centre` with a font of the system (bold or not) `size` pixels high.
    void text(const std::string& text, Point centre, double size, const Rgba& colour, bool bold = false);
    // Text laid out in `box`, wrapped by words.
    void paragraph(const std::string& text, const Rect& box, double size, const Rgba& colour,
                   TextAlignment alignment = kTextAlignmentCenter);

    // The pixel at (x, y) as straight 0..1 components, for looks that shade what is there.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, const Rgba& colour);

    [[nodiscard]] bool writePng(const std::string& path) const;

private:
    void drawText(const std::string& text, const Rect& box, const Font& font, const Rgba& colour,
                  TextAlignment alignment);
    uint8_t* at(int x, int y) const { return context_->data() + y * context_->bytesPerRow() + x * 4; }

    LMRef<BitmapContext> context_;
    bool opaque_ = false;
};
