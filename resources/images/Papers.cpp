// The paper backgrounds (opaque, canvas-sized: 320 × 480, and 320 × 568 for the taller
// phones), their thumbnails for the chooser, and the blank paper. The sketch is multiplied by
// the paper, so every paper stays light.

#include "ImageTable.h"
#include "Looks.h"
#include "Noise.h"

#include <cmath>
#include <string>

namespace {

struct PaperGrain {
    Rgba tint;
    double scale;    // pixels between grain features
    double grain;    // depth of the grain
    double fibre;    // depth of long fibres
    double stretch;  // how much longer fibres are than they are wide
    double speckle;  // share of dark specks
    double weave;    // depth of a woven (canvas) pattern
};

const PaperGrain kPapers[20] = {
    {{0.98, 0.96, 0.90, 1}, 6, 0.06, 0.03, 6, 0.000, 0},     // 1 cream
    {{0.99, 0.99, 0.97, 1}, 3, 0.08, 0.00, 1, 0.000, 0},     // 2 fine white
    {{0.97, 0.94, 0.84, 1}, 10, 0.10, 0.04, 8, 0.002, 0},    // 3 ivory, coarse
    {{0.90, 0.90, 0.89, 1}, 4, 0.07, 0.02, 4, 0.000, 0},     // 4 light grey
    {{0.94, 0.97, 1.00, 1}, 5, 0.05, 0.02, 5, 0.000, 0},     // 5 cool white
    {{0.86, 0.92, 0.98, 1}, 6, 0.08, 0.03, 6, 0.000, 0},     // 6 pale blue
    {{0.88, 0.96, 0.88, 1}, 6, 0.07, 0.03, 6, 0.000, 0},     // 7 pale green
    {{0.99, 0.90, 0.92, 1}, 6, 0.07, 0.03, 6, 0.000, 0},     // 8 pale pink
    {{0.96, 0.89, 0.72, 1}, 14, 0.16, 0.05, 10, 0.003, 0},   // 9 parchment, blotchy
    {{0.86, 0.76, 0.60, 1}, 5, 0.10, 0.10, 12, 0.004, 0},    // 10 kraft
    {{0.90, 0.80, 0.64, 1}, 18, 0.20, 0.04, 6, 0.006, 0},    // 11 aged sepia
    {{0.93, 0.90, 0.98, 1}, 6, 0.07, 0.03, 6, 0.000, 0},     // 12 lavender
    {{0.90, 0.98, 0.95, 1}, 4, 0.06, 0.02, 4, 0.000, 0},     // 13 mint
    {{1.00, 0.91, 0.82, 1}, 6, 0.07, 0.03, 6, 0.000, 0},     // 14 peach
    {{0.93, 0.88, 0.78, 1}, 3, 0.14, 0.02, 2, 0.010, 0},     // 15 sand, gritty
    {{0.82, 0.82, 0.80, 1}, 12, 0.14, 0.02, 3, 0.004, 0},    // 16 stone grey
    {{0.92, 0.91, 0.86, 1}, 2, 0.05, 0.06, 20, 0.008, 0},    // 17 newsprint
    {{0.98, 0.97, 0.94, 1}, 8, 0.05, 0.18, 14, 0.000, 0},    // 18 rice paper, fibrous
    {{0.99, 0.98, 0.95, 1}, 9, 0.18, 0.00, 1, 0.000, 0},     // 19 watercolour, deep grain
    {{0.95, 0.92, 0.85, 1}, 4, 0.05, 0.00, 1, 0.000, 0.10},  // 20 canvas, woven
};

Rgba paperAt(const PaperGrain& p, uint32_t seed, double x, double y)
{
    double k = 1 + (fractalNoise(x, y, p.scale, seed) - 0.5) * 2 * p.grain;
    k += (valueNoise(x, y, 1.5, seed + 11, p.stretch) - 0.5) * 2 * p.fibre;
    k -= hashNoise(int(x), int(y), seed + 23) < p.speckle ? 0.25 : 0;
    k -= p.weave * (std::abs(std::sin(x * 1.3)) * 0.5 + std::abs(std::sin(y * 1.3)) * 0.5);
    return {p.tint.r * k, p.tint.g * k, p.tint.b * k, 1};
}

void drawPaper(Canvas& c, int number)
{
    const PaperGrain& p = kPapers[number - 1];
    c.paint({0, 0, c.width(), c.height()}, [&](double x, double y) { return paperAt(p, 1000 + number, x, y); });
}

void drawThumbnail(Canvas& c, int number)
{
    const Shape frame = roundedRect(RectMake(3, 3, c.width() - 6, c.height() - 6), 10);
    c.fill(roundedRect(RectMake(5, 6, c.width() - 8, c.height() - 8), 10), grey(0, 0.3));
    if (number > 0) {
        const PaperGrain& p = kPapers[number - 1];
        c.paint(frame.box, [&](double x, double y) {
            Rgba colour = paperAt(p, 1000 + number, x, y);
            colour.a = std::clamp(0.5 - frame.distance(x, y), 0.0, 1.0);
            return colour;
        });
    } else {
        c.fill(frame, grey(1));
        c.fill(segment({28, 28}, {c.width() - 28.0, c.height() - 28.0}, 6), {0.85, 0.2, 0.2, 0.8});
        c.text("No paper", {c.width() / 2.0, c.height() - 18.0}, 13, grey(0.3));
    }
    c.fill(ring(frame, 2), grey(0.55));
}

void addPaper(ImageTable& table, const std::string& suffix, int number, bool blank)
{
    for (int height : {480, 568}) {
        const std::string name = std::string(height == 480 ? "gf1_paper_" : "gf1_paper_ip5_") + suffix + ".png";
        table.push_back({name, 320, height, true, [=](Canvas& c) { blank ? c.fillAll(grey(1)) : drawPaper(c, number); }});
    }
}

} // namespace

void addPaperImages(ImageTable& table)
{
    for (int n = 1; n <= 20; ++n) {
        addPaper(table, std::to_string(n), n, false);
        table.push_back({"gf2_paper_btn_" + std::to_string(n) + ".png", 120, 120, false,
                         [n](Canvas& c) { drawThumbnail(c, n); }});
    }
    // The no-paper choice (number 22) and the blank paper (−1) leave the sketch as it is.
    addPaper(table, "22", 22, true);
    addPaper(table, "-1", -1, true);
    table.push_back({"gf2_paper_btn_nopaper.png", 120, 120, false, [](Canvas& c) { drawThumbnail(c, 0); }});
}
