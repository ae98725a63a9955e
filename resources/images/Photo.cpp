// The default photo: a portrait lit from a window on the upper left, drawn from shaded
// ellipsoids and cylinders over a wall, with strands in the hair and film grain, so that the
// sketch effects find real edges and the whole tonal range.

#include "ImageTable.h"
#include "Looks.h"
#include "Noise.h"

#include <cmath>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 540;
constexpr uint32_t kSeed = 2718;

const Rgba kSkin = {0.95, 0.78, 0.66, 1};
const Rgba kHair = {0.30, 0.19, 0.11, 1};
const Rgba kCloth = {0.16, 0.38, 0.46, 1};

Rgba scaled(const Rgba& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A surface whose normal leans (u, v) towards the viewer's right and down, lit from the
// upper left: ambient light, diffuse light and a highlight.
Rgba lit(const Rgba& base, double u, double v, double ambient, double shine)
{
    static const double length = std::sqrt(0.55 * 0.55 + 0.45 * 0.45 + 0.7 * 0.7);
    const double lx = -0.55 / length, ly = -0.45 / length, lz = 0.7 / length;
    const double w = std::sqrt(std::max(0.0, 1 - u * u - v * v));
    const double diffuse = std::max(0.0, u * lx + v * ly + w * lz);
    const double highlight = shine * std::pow(std::max(0.0, 2 * diffuse * w - lz), 24);
    Rgba c = scaled(base, ambient + (1 - ambient) * diffuse);
    return {c.r + highlight, c.g + highlight, c.b + highlight, 1};
}

double coverage(const Shape& shape, double x, double y) { return std::clamp(0.5 - shape.distance(x, y), 0.0, 1.0); }

// `shape` shaded as the front of an ellipsoid of centre `c` and radii (rx, ry), its colour
// multiplied by `texture`.
void shadeShape(Canvas& canvas, const Shape& shape, Point c, double rx, double ry, const Rgba& base, double ambient,
                double shine, double (*texture)(double, double) = nullptr)
{
    canvas.paint(shape.box, [&](double x, double y) {
        const double u = std::clamp((x - c.x) / rx, -1.0, 1.0), v = std::clamp((y - c.y) / ry, -1.0, 1.0);
        Rgba colour = lit(texture ? scaled(base, texture(x, y)) : base, u, v, ambient, shine);
        colour.a = coverage(shape, x, y);
        return colour;
    });
}

void ellipsoid(Canvas& canvas, Point c, double rx, double ry, const Rgba& base, double ambient, double shine,
               double (*texture)(double, double) = nullptr)
{
    shadeShape(canvas, ellipse(c, rx, ry), c, rx, ry, base, ambient, shine, texture);
}

double strands(double x, double y) { return 0.75 + 0.5 * fractalNoise(x, y, 24, kSeed, 0.12); }
double weave(double x, double y) { return 0.9 + 0.2 * valueNoise(x, y, 2, kSeed + 5); }

void drawWall(Canvas& canvas)
{
    canvas.paint({0, 0, kWidth, kHeight}, [](double x, double y) {
        const double glow = 0.35 * std::exp(-(std::pow(x - 60, 2) + std::pow(y - 110, 2)) / (2 * 110.0 * 110.0));
        const Rgba wall = mix({0.74, 0.68, 0.60, 1}, {0.42, 0.38, 0.34, 1}, y / kHeight);
        return scaled(wall, 1 + glow + 0.06 * (fractalNoise(x, y, 40, kSeed + 9) - 0.5));
    });
    // The window and its frame.
    canvas.fillVertical(rectangle(RectMake(14, 30, 96, 150)), {1, 0.99, 0.94, 1}, {0.9, 0.9, 0.86, 1});
    for (const auto& [a, b] : {std::pair{Point{62, 30}, Point{62, 180}}, {Point{14, 105}, Point{110, 105}}})
        canvas.fill(segment(a, b, 6), {0.36, 0.26, 0.18, 1});
    canvas.fill(ring(rectangle(RectMake(14, 30, 96, 150)), 8), {0.36, 0.26, 0.18, 1});
}

void drawBody(Canvas& canvas)
{
    ellipsoid(canvas, {180, 220}, 102, 128, kHair, 0.3, 0.25, strands);
    ellipsoid(canvas, {104, 248}, 13, 24, kSkin, 0.3, 0.1);
    ellipsoid(canvas, {256, 248}, 13, 24, kSkin, 0.3, 0.1);
    // The neck, darker under the chin.
    const Shape neck = rectangle(RectMake(148, 300, 64, 190));
    canvas.paint(neck.box, [&](double x, double y) {
        const double chin = 0.5 + 0.5 * std::clamp((y - 318) / 50, 0.0, 1.0);
        Rgba colour = lit(scaled(kSkin, chin), std::clamp((x - 180) / 34, -1.0, 1.0), 0.1, 0.3, 0.05);
        colour.a = coverage(neck, x, y);
        return colour;
    });
    const Shape torso = subtract(ellipse({180, 580}, 178, 160), polygon({{138, 410}, {222, 410}, {180, 478}}));
    shadeShape(canvas, torso, {180, 580}, 178, 160, kCloth, 0.28, 0.1, weave);
}

void drawFace(Canvas& canvas)
{
    ellipsoid(canvas, {180, 236}, 76, 98, kSkin, 0.3, 0.18);
    // The fringe: the top of the hair over the forehead, with a wavy edge.
    const Shape cap = ellipse({180, 214}, 86, 112);
    const Shape fringe = {[cap](double x, double y) {
                              return std::max(cap.distance(x, y), y - (168 + 10 * std::cos((x - 180) / 18)));
                          },
                          cap.box};
    shadeShape(canvas, fringe, {180, 214}, 86, 112, kHair, 0.3, 0.25, strands);
    for (double side : {-1.0, 1.0}) {
        const Point eye{180 + side * 30, 240};
        canvas.fill(segment({eye.x - 15, 222 - side * 2}, {eye.x + 14, 222 + side * 2}, 4), {0.26, 0.17, 0.1, 1});
        canvas.fill(ellipse(eye, 15, 7.5), {0.95, 0.94, 0.92, 1});
        canvas.fill(circle(eye, 6.5), {0.32, 0.22, 0.13, 1});
        canvas.fill(circle(eye, 3), grey(0.02));
        canvas.fill(circle({eye.x - 2, eye.y - 2}, 1.6), grey(1));
        canvas.fill(subtract(ring(ellipse(eye, 15, 7.5), 2), rectangle(RectMake(eye.x - 20, eye.y, 40, 10))),
                    {0.2, 0.12, 0.08, 1});
    }
    // Nose: the shaded side, the nostrils and a lit tip.
    canvas.fill(segment({188, 246}, {193, 282}, 9), {0.55, 0.36, 0.28, 0.35});
    canvas.fill(ellipse({172, 286}, 4.5, 2.5), {0.3, 0.15, 0.1, 0.7});
    canvas.fill(ellipse({189, 286}, 4.5, 2.5), {0.3, 0.15, 0.1, 0.7});
    canvas.fill(circle({179, 278}, 4), grey(1, 0.3));
    ellipsoid(canvas, {180, 314}, 25, 8.5, {0.8, 0.38, 0.38, 1}, 0.35, 0.3);
    canvas.fill(segment({157, 314}, {203, 314}, 2), {0.4, 0.14, 0.14, 1});
}

// Film grain and a vignette over the finished picture.
void drawGrain(Canvas& canvas)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double r = std::hypot((x - kWidth / 2.0) / kWidth, (y - kHeight / 2.0) / kHeight);
            const double k = (1 - 0.5 * r * r) * (1 + 0.06 * (hashNoise(x, y, kSeed + 17) - 0.5));
            canvas.setPixel(x, y, scaled(canvas.pixel(x, y), k));
        }
    }
}

} // namespace

void addPhotoImages(ImageTable& table)
{
    table.push_back({"beauty.png", kWidth, kHeight, true, [](Canvas& c) {
                         drawWall(c);
                         drawBody(c);
                         drawFace(c);
                         drawGrain(c);
                     }});
}
