/*
 * Wraps one bitmap context in a canvas whose bytes are premultiplied, or opaque, and whose y runs
 * down. Shape fills become per-pixel sources that paint composites over the stored bytes. pixel
 * and setPixel convert between those bytes and straight colours. Text goes around paint and draws
 * through the context itself.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to 0..1 before scaling and rounds to nearest, so 0.5 gives lround(127.5) = 128.
uint8_t toByte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

// A one-pixel ramp: full coverage at a distance of −0.5 or less, none at +0.5 or more, and 0.75 at
// −0.25.
double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

} // namespace

Canvas::Canvas(int width, int height, bool opaque)
    : context_(BitmapContext::create(nullptr, width, height, 8, 0, ColorModel::RGB,
                                     opaque ? kImageAlphaNoneSkipLast : kImageAlphaPremultipliedLast)),
      opaque_(opaque)
{
    // Top-down, as every look is written.
    context_->translateCTM(0, height);
    context_->scaleCTM(1, -1);
    // This goes through paint, which for an opaque canvas writes 255 into every fourth byte.
    if (opaque)
        fillAll({0, 0, 0, 1});
}

void Canvas::paint(const Box& box, const Source& source)
{
    // The box is clipped to the canvas, so boxes that overhang the edges are allowed; right and
    // bottom are exclusive.
    const int left = std::max(box.left, 0), right = std::min(box.right, width());
    const int top = std::max(box.top, 0), bottom = std::min(box.bottom, height());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgba s = source(x + 0.5, y + 0.5);
            const double a = std::clamp(s.a, 0.0, 1.0);
            if (a <= 0)
                continue;
            uint8_t* p = at(x, y);
            // Source-over on premultiplied bytes: white at a = 0.5 over a clear pixel stores 128
            // in all four channels.
            p[0] = toByte(s.r * a + p[0] / 255.0 * (1 - a));
            p[1] = toByte(s.g * a + p[1] / 255.0 * (1 - a));
            p[2] = toByte(s.b * a + p[2] / 255.0 * (1 - a));
            p[3] = opaque_ ? 255 : toByte(a + p[3] / 255.0 * (1 - a));
        }
    }
}

void Canvas::fill(const Shape& shape, const Rgba& colour)
{
    paint(shape.box, [&](double x, double y) {
        Rgba c = colour;
        c.a *= coverage(shape.distance(x, y));
        return c;
    });
}

void Canvas::fillVertical(const Shape& shape, const Rgba& top, const Rgba& bottom)
{
    // The span is at least 1, so a flat box cannot divide by zero. For a box from 10 to 30, row 19
    // samples at 19.5 and gets t = 0.475.
    const double y0 = shape.box.top, span = std::max(1, shape.box.bottom - shape.box.top);
    paint(shape.box, [&](double x, double y) {
        Rgba c = mix(top, bottom, (y - y0) / span);
        c.a *= coverage(shape.distance(x, y));
        return c;
    });
}

void Canvas::text(const std::string& text, Point centre, double size, const Rgba& colour, bool bold)
{
    LMRef<Font> font = Font::fontWithName(bold ? "helvetica-bold" : "helvetica", size);
    if (!font)
        return;
    // The string is measured first so that its box can be centred on centre.
    const Size used = stringSizeWithFont(text, *font);
    drawText(text, RectMake(centre.x - used.width / 2, centre.y - used.height / 2, used.width, used.height), *font,
             colour, kTextAlignmentCenter);
}

void Canvas::paragraph(const std::string& text, const Rect& box, double size, const Rgba& colour,
                       TextAlignment alignment)
{
    LMRef<Font> font = Font::fontWithName("helvetica", size);
    if (font)
        drawText(text, box, *font, colour, alignment);
}

void Canvas::drawText(const std::string& text, const Rect& box, const Font& font, const Rgba& colour,
                      TextAlignment alignment)
{
    context_->setFillColor(colour.r, colour.g, colour.b, colour.a);
    drawStringInRect(*context_, text, box, font, kLineBreakByWordWrapping, alignment);
}

Rgba Canvas::pixel(int x, int y) const
{
    const uint8_t* p = at(x, y);
    const double a = opaque_ ? 1 : p[3] / 255.0;
    // Transparent black is returned here so that the division below never sees zero alpha.
    if (a <= 0)
        return {0, 0, 0, 0};
    return {p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a};
}

void Canvas::setPixel(int x, int y, const Rgba& colour)
{
    uint8_t* p = at(x, y);
    const double a = opaque_ ? 1 : std::clamp(colour.a, 0.0, 1.0);
    p[0] = toByte(colour.r * a);
    p[1] = toByte(colour.g * a);
    p[2] = toByte(colour.b * a);
    p[3] = toByte(a);
}

bool Canvas::writePng(const std::string& path) const
{
    LMRef<Image> image = context_->makeImage();
    return image && image->writePNGToFile(path);
}
