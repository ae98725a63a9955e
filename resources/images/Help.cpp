// The first-run help: three arrows with a caption over the dark overlay, and three cards.

#include "ImageTable.h"
#include "Looks.h"

#include <string>

namespace {

const Rgba kArrow = {1, 0.85, 0.25, 1};

// One help overlay: an arrow from tail to tip and a caption, with all three points scaled by the
// image's size.
struct HelpArrow {
    const char* name;
    const char* caption;
    Point tail, tip;  // in fractions of the image
    Point captionCentre;
};

const HelpArrow kHelpArrows[] = {
    {"gf1_help_load.png", "Load a photo", {0.42, 0.5}, {0.08, 0.08}, {0.62, 0.72}},
    {"gf1_help_adjust.png", "Adjust the sketch", {0.55, 0.5}, {0.92, 0.08}, {0.5, 0.75}},
    {"gf1_help_switch.png", "Switch effects", {0.5, 0.4}, {0.5, 0.94}, {0.5, 0.2}},
};

struct HelpCard {
    const char* name;
    const char* title;
    const char* text;
};

const HelpCard kHelpCards[] = {
    {"gfna_adjust_help.png", "Adjust", "Press the cog to tune the current effect with its sliders."},
    {"gfna_effect_help.png", "Effects", "Press the arrows to try the seven pencil and colour effects."},
    {"gfna_paint_help.png", "Paint", "Paint over the sketch with one finger; pinch to change the brush size."},
};

void drawHelpArrow(Canvas& c, const HelpArrow& help)
{
    const double w = c.width(), h = c.height();
    // On the 180 × 100 image the first arrow runs from (75.6, 50) to (14.4, 8).
    c.fill(arrow({help.tail.x * w, help.tail.y * h}, {help.tip.x * w, help.tip.y * h}, 5, 16), kArrow);
    c.text(help.caption, {help.captionCentre.x * w, help.captionCentre.y * h}, 16, grey(1), true);
}

void drawHelpCard(Canvas& c, const HelpCard& card)
{
    drawCard(c, RectMake(2, 2, c.width() - 4, c.height() - 4), 14, grey(1, 0.96), {0.88, 0.92, 0.98, 0.96},
             {0.2, 0.45, 0.85, 1});
    // The title is centred 24 pixels down. The paragraph box starts below it at 42 and is 60
    // pixels high on the 110-pixel card.
    c.text(card.title, {c.width() / 2.0, 24}, 18, {0.1, 0.25, 0.55, 1}, true);
    c.paragraph(card.text, RectMake(16, 42, c.width() - 32, c.height() - 50), 14, grey(0.15));
}

} // namespace

void addHelpImages(ImageTable& table)
{
    for (const HelpArrow& help : kHelpArrows)
        table.push_back({help.name, 180, 100, false, [&help](Canvas& c) { drawHelpArrow(c, help); }});
    for (const HelpCard& card : kHelpCards)
        table.push_back({card.name, 280, 110, false, [&card](Canvas& c) { drawHelpCard(c, card); }});
}
