// The backgrounds, markers and buttons that the screen layouts name: settings panels, paint
// panels, colour picker, paper chooser and the about screen with its flyer pages.

#include "ImageTable.h"
#include "Looks.h"

#include <string>

namespace {

// The panel colours are shared by every panel. An alpha of 0.88 lets whatever lies behind a panel
// show faintly, and the border colour is reused by the picker bar.
const Rgba kPanelTop = {0.16, 0.17, 0.20, 0.88};
const Rgba kPanelBottom = {0.06, 0.06, 0.08, 0.88};
const Rgba kPanelBorder = grey(1, 0.5);

// The false entry is the opaque flag, so the canvas starts transparent. The card is inset one
// pixel on every side with a 12-pixel corner radius, sized from the canvas so each panel size gets
// the same look.
void addPanel(ImageTable& table, const std::string& name, int width, int height)
{
    table.push_back({name, width, height, false, [](Canvas& c) {
                         drawCard(c, RectMake(1, 1, c.width() - 2, c.height() - 2), 12, kPanelTop, kPanelBottom,
                                  kPanelBorder);
                     }});
}

// The picker's top bar: touches above y 70 close the picker, and the bar says so. The rest of
// the picker is the view's own colour, since the code puts the map and the gradient at the back.
void drawPickerBar(Canvas& c)
{
    // The card runs from y 8 to 62 inside the 70-pixel bar, so the text at y 35 sits at its
    // vertical middle.
    drawCard(c, RectMake(8, 8, c.width() - 16, 54), 10, grey(1, 0.18), grey(1, 0.08), kPanelBorder);
    c.text("Tap here to close", {c.width() / 2.0, 35}, 15, grey(1, 0.85));
}

void drawCrosshair(Canvas& c)
{
    // The two rings are centred on the same radius-9 edge: black covers radius 7 to 11 and white 8
    // to 10. That leaves a one-pixel black rim on each side of the white line, so the marker shows
    // on light and dark colours alike.
    const Shape outer = circle({12, 12}, 9);
    c.fill(ring(outer, 4), grey(0));
    c.fill(ring(outer, 2), grey(1));
}

void drawFlyer(Canvas& c, int page)
{
    // There is one title per page, so `page` must be 0 to 3, which is the range of the loop in
    // addPanelImages.
    static const char* const kTitles[] = {"Paint with light", "Comic strips in a tap", "Ostrevan on the web",
                                          "News from Ostrevan"};
    // The hue steps 0.22 per page (0.08, 0.30, 0.52, 0.74). The bottom of the gradient is shifted
    // 0.08 further, more saturated and darker.
    const double hue = 0.08 + 0.22 * page;
    c.fillVertical(rectangle(RectMake(0, 0, c.width(), c.height())), hsb(hue, 0.55, 0.95), hsb(hue + 0.08, 0.8, 0.55));
    c.fill(circle({250, 80}, 60), grey(1, 0.18));
    c.fill(circle({70, 150}, 40), grey(1, 0.12));
    c.text(kTitles[page], {c.width() / 2.0, 90}, 22, grey(1), true);
    // Pages 0 and 1 point to the store, and pages 2 and 3 to a visit.
    c.text(page < 2 ? "Tap to see it in the store" : "Tap to visit", {c.width() / 2.0, 130}, 14, grey(1, 0.9));
    // The page dots sit on this band.
    c.fill(rectangle(RectMake(0, c.height() - 44.0, c.width(), 44)), grey(0, 0.25));
}

} // namespace

// Entries are appended in this order as name, width, height, opaque flag and draw function; only
// full-screen backgrounds and flyers are opaque.
void addPanelImages(ImageTable& table)
{
    addPanel(table, "gf_settings_bg.png", 300, 200);
    addPanel(table, "gf_settings_bg_tall.png", 300, 250);
    addPanel(table, "gf_paint_panel_bg.png", 320, 100);
    addPanel(table, "gf_brushsize_bg.png", 300, 180);
    addPanel(table, "gf_choosecolor_bg.png", 300, 230);
    table.push_back({"gf_picker_bar.png", 320, 70, false, drawPickerBar});
    table.push_back({"gf_crosshair.png", 24, 24, false, drawCrosshair});
    table.push_back({"gf_brightness_marker.png", 12, 48, false, [](Canvas& c) {
                         drawCard(c, RectMake(2, 2, 8, 44), 3, grey(1), grey(0.85), grey(0.1));
                     }});
    table.push_back({"gf_swatch_frame.png", 40, 40, false, [](Canvas& c) {
                         c.fill(ring(roundedRect(RectMake(2, 2, 36, 36), 8), 2.5), grey(1));
                     }});
    table.push_back({"gf_panel_button.png", 136, 40, false, [](Canvas& c) {
                         drawCard(c, RectMake(1, 1, 134, 38), 10, grey(0.98), grey(0.8), grey(0.35));
                     }});
    table.push_back({"gf2_paper_chooser_bg.png", 320, 568, true, [](Canvas& c) {
                         c.fillVertical(rectangle(RectMake(0, 0, 320, 568)), {0.93, 0.94, 0.96, 1}, {0.8, 0.82, 0.86, 1});
                         c.fillVertical(rectangle(RectMake(0, 0, 320, 44)), {0.3, 0.33, 0.38, 1}, {0.16, 0.18, 0.21, 1});
                         c.text("Choose your paper", {130, 22}, 17, grey(1), true);
                     }});
    table.push_back({"gf2_btn_done.png", 70, 32, false, [](Canvas& c) {
                         drawCard(c, RectMake(1, 1, 68, 30), 8, {0.35, 0.6, 0.95, 1}, {0.15, 0.4, 0.8, 1}, grey(1, 0.7));
                         c.text("Done", {35, 16}, 15, grey(1), true);
                     }});
    table.push_back({"gf_about_bg.png", 320, 568, true, [](Canvas& c) {
                         c.fillVertical(rectangle(RectMake(0, 0, 320, 568)), {0.2, 0.22, 0.27, 1}, {0.05, 0.05, 0.07, 1});
                     }});
    // The file names count from 1 while pages count from 0. Capturing `page` by value gives each
    // entry its own page.
    for (int page = 0; page < 4; ++page) {
        table.push_back({"gf_flyer_" + std::to_string(page + 1) + ".png", 320, 240, true,
                         [page](Canvas& c) { drawFlyer(c, page); }});
    }
}
