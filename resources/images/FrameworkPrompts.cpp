// The framework's prompt screens: the dialogs' cards, the keypad's keys, the main buttons and the
// advertised app's picture on the cross-promotion pop-up.

#include "ImageTable.h"
#include "Looks.h"

#include <string>

namespace {

// The dialogs' paper; the demo host's screenshots look for it inside each dialog.
const Rgba kPaper = {250 / 255.0, 247 / 255.0, 240 / 255.0, 1};
const Rgba kPaperEdge = {0.78, 0.76, 0.72, 1};
const Rgba kKeyTop = {0.90, 0.92, 0.97, 1};
const Rgba kKeyBottom = {0.80, 0.84, 0.93, 1};
const Rgba kButtonTop = {0.28, 0.54, 0.88, 1};
const Rgba kButtonBottom = {0.16, 0.38, 0.72, 1};

void addDialog(ImageTable& table, const std::string& name, int width, int height)
{
    table.push_back({name, width, height, false, [](Canvas& c) {
                         drawCard(c, RectMake(1, 1, c.width() - 2, c.height() - 2), 14, kPaper, kPaper, kPaperEdge);
                     }});
}

void addButton(ImageTable& table, const std::string& name, int width, int height, const Rgba& top,
               const Rgba& bottom)
{
    table.push_back({name, width, height, false, [top, bottom](Canvas& c) {
                         drawCard(c, RectMake(1, 1, c.width() - 2, c.height() - 2), 8, top, bottom, grey(1, 0.4));
                     }});
}

// Coloured play blocks on a rounded tile: the advertised app's games at a glance.
void drawAdvertArt(Canvas& c)
{
    drawCard(c, RectMake(1, 1, c.width() - 2, c.height() - 2), 14, hsb(0.55, 0.6, 0.95), hsb(0.62, 0.75, 0.7),
             grey(1, 0.5));
    const IconFrame f = iconFrame(c, 10);
    c.fill(roundedRect(f.rect(0.05, 0.05, 0.45, 0.45), f.of(0.08)), hsb(0.02, 0.75, 0.98));
    c.fill(roundedRect(f.rect(0.55, 0.05, 0.95, 0.45), f.of(0.08)), hsb(0.14, 0.8, 1));
    c.fill(roundedRect(f.rect(0.05, 0.55, 0.45, 0.95), f.of(0.08)), hsb(0.33, 0.7, 0.85));
    c.fill(circle(f.at(0.75, 0.75), f.of(0.2)), grey(1));
}

}  // namespace

void addFrameworkPromptsImages(ImageTable& table)
{
    addDialog(table, "qv_prompt_gate.png", 260, 356);
    addDialog(table, "qv_prompt_consent.png", 260, 252);
    addDialog(table, "bl_popup_dialog.png", 260, 280);
    addButton(table, "qv_prompt_key.png", 60, 40, kKeyTop, kKeyBottom);
    addButton(table, "qv_prompt_button.png", 160, 44, kButtonTop, kButtonBottom);
    table.push_back({"bl_popup_art.png", 64, 64, false, drawAdvertArt});
}
