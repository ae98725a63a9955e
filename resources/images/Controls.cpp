// Buttons, arrows, page dots, palette icons and the hand: white glyphs on dark glassy bases,
// their selected states dark on light.

#include "ImageTable.h"
#include "Looks.h"

#include <string>

namespace {

// Glyph colour on the plain dark bases; on selected buttons kInkSelected replaces it, and it also
// replaces the ring's colour.
const Rgba kInk = grey(1);
const Rgba kInkSelected = {0.10, 0.35, 0.75, 1};
// Painted over an ink shape to show a cut-out. It is opaque, so it covers what lies beneath rather
// than letting the base show through.
const Rgba kHole = {0.12, 0.13, 0.16, 1};
const Rgba kDotBlue = {0.20, 0.50, 0.95, 1};

enum class Base { Round, Square, None };

// Paints the base shared by the buttons: a circle or rounded square inset 1.5 pixels, shaded top
// to bottom, then a ring of it in the rim colour. On a 48-pixel square the box is 45 pixels with a
// corner radius of 10.56.
void drawBase(Canvas& c, Base base, bool selected)
{
    if (base == Base::None)
        return;
    const double w = c.width(), h = c.height();
    const Shape shape = base == Base::Round ? circle({w / 2, h / 2}, w / 2 - 1.5)
                                            : roundedRect(RectMake(1.5, 1.5, w - 3, h - 3), w * 0.22);
    c.fillVertical(shape, selected ? grey(0.98, 0.95) : Rgba{0.32, 0.34, 0.38, 0.9},
                   selected ? grey(0.78, 0.95) : Rgba{0.07, 0.08, 0.10, 0.9});
    c.fill(ring(shape, 1.5), selected ? kInkSelected : grey(1, 0.65));
}

using Icon = void (*)(Canvas&, const IconFrame&, const Rgba&);

void camera(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // The body joins the main block with the smaller bump on top. The lens hole cut next is wider
    // than the lens filled after it, which leaves a gap round the lens.
    const Shape body = unite(roundedRect(f.rect(0.1, 0.3, 0.9, 0.85), f.of(0.08)),
                             roundedRect(f.rect(0.34, 0.18, 0.66, 0.4), f.of(0.05)));
    c.fill(subtract(body, circle(f.at(0.5, 0.57), f.of(0.2))), ink);
    c.fill(circle(f.at(0.5, 0.57), f.of(0.12)), ink);
}

void glyph(Canvas& c, const IconFrame& f, const Rgba& ink, const char* text, double size)
{
    c.text(text, f.at(0.5, 0.5), f.of(size), ink);
}

// These icons are a single character of the system font, not shapes; text() draws nothing if the
// font cannot be made.
void rotate(Canvas& c, const IconFrame& f, const Rgba& ink) { glyph(c, f, ink, "\u21BB", 0.95); }
void cog(Canvas& c, const IconFrame& f, const Rgba& ink) { glyph(c, f, ink, "\u2699", 0.95); }
void undo(Canvas& c, const IconFrame& f, const Rgba& ink) { glyph(c, f, ink, "\u21B6", 0.95); }

void brush(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(segment(f.at(0.82, 0.12), f.at(0.45, 0.52), f.of(0.12)), ink);
    c.fill(circle(f.at(0.36, 0.63), f.of(0.13)), ink);
    c.fill(segment(f.at(0.3, 0.7), f.at(0.14, 0.88), f.of(0.1)), ink);
}

void paper(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // The back sheet uses the ink at 0.55 alpha and is drawn first, so the opaque front sheet
    // covers their overlap.
    c.fill(roundedRect(f.rect(0.3, 0.12, 0.84, 0.76), f.of(0.04)), {ink.r, ink.g, ink.b, 0.55});
    c.fill(roundedRect(f.rect(0.16, 0.24, 0.7, 0.88), f.of(0.04)), ink);
    // Three lines in the hole colour across the front sheet.
    for (double v : {0.42, 0.56, 0.7})
        c.fill(segment(f.at(0.26, v), f.at(0.6, v), f.of(0.04)), kHole);
}

void share(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // A tray with its inner rounded rectangle cut out and a gap in the top edge between 0.4 and
    // 0.6, so the arrow drawn next rises through the opening.
    const Shape box = subtract(roundedRect(f.rect(0.2, 0.4, 0.8, 0.9), f.of(0.06)),
                               unite(roundedRect(f.rect(0.28, 0.48, 0.72, 0.82), f.of(0.03)),
                                     rectangle(f.rect(0.4, 0.3, 0.6, 0.5))));
    c.fill(box, ink);
    c.fill(arrow(f.at(0.5, 0.68), f.at(0.5, 0.08), f.of(0.09), f.of(0.2)), ink);
}

void cross(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(segment(f.at(0.25, 0.25), f.at(0.75, 0.75), f.of(0.12)), ink);
    c.fill(segment(f.at(0.75, 0.25), f.at(0.25, 0.75), f.of(0.12)), ink);
}

void left(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // Left and right are mirror images about the vertical middle (0.28 against 0.72, 0.7 against
    // 0.3).
    c.fill(polygon({f.at(0.28, 0.5), f.at(0.7, 0.2), f.at(0.7, 0.8)}), ink);
}

void right(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(polygon({f.at(0.72, 0.5), f.at(0.3, 0.2), f.at(0.3, 0.8)}), ink);
}

void brushSizes(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // Three dots of growing radius, rising slightly from left to right.
    c.fill(circle(f.at(0.18, 0.6), f.of(0.06)), ink);
    c.fill(circle(f.at(0.42, 0.55), f.of(0.11)), ink);
    c.fill(circle(f.at(0.74, 0.5), f.of(0.17)), ink);
}

void magnifier(Canvas& c, const IconFrame& f, const Rgba& ink, bool plus)
{
    // The lens ring comes first, then the handle from its lower right, then the minus bar across
    // the lens centre; plus adds the crossing vertical bar.
    c.fill(ring(circle(f.at(0.42, 0.42), f.of(0.26)), f.of(0.08)), ink);
    c.fill(segment(f.at(0.62, 0.62), f.at(0.86, 0.86), f.of(0.13)), ink);
    c.fill(segment(f.at(0.3, 0.42), f.at(0.54, 0.42), f.of(0.07)), ink);
    if (plus)
        c.fill(segment(f.at(0.42, 0.3), f.at(0.42, 0.54), f.of(0.07)), ink);
}
void magPlus(Canvas& c, const IconFrame& f, const Rgba& ink) { magnifier(c, f, ink, true); }
void magMinus(Canvas& c, const IconFrame& f, const Rgba& ink) { magnifier(c, f, ink, false); }

void disk(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(roundedRect(f.rect(0.15, 0.15, 0.85, 0.85), f.of(0.07)), ink);
    c.fill(rectangle(f.rect(0.3, 0.15, 0.66, 0.38)), kHole);
    c.fill(roundedRect(f.rect(0.27, 0.55, 0.73, 0.85), f.of(0.03)), kHole);
}

void mail(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(roundedRect(f.rect(0.12, 0.26, 0.88, 0.76), f.of(0.05)), ink);
    c.fill(segment(f.at(0.15, 0.3), f.at(0.5, 0.56), f.of(0.05)), kHole);
    c.fill(segment(f.at(0.85, 0.3), f.at(0.5, 0.56), f.of(0.05)), kHole);
}

void letterF(Canvas& c, const IconFrame& f, const Rgba& ink) { c.text("f", f.at(0.55, 0.5), f.of(0.8), ink, true); }

// The ink argument is ignored, so the brush is red whether the button is selected or not.
void paintExit(Canvas& c, const IconFrame& f, const Rgba& /*ink*/) { brush(c, f, {0.95, 0.35, 0.3, 1}); }

void eraser(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    c.fill(polygon({f.at(0.14, 0.62), f.at(0.52, 0.24), f.at(0.86, 0.54), f.at(0.48, 0.92)}), ink);
    // The pink band shares the body's left and bottom corners, so it colours the lower end of the
    // eraser.
    c.fill(polygon({f.at(0.14, 0.62), f.at(0.32, 0.44), f.at(0.66, 0.74), f.at(0.48, 0.92)}), {0.95, 0.55, 0.62, 1});
}

// The bucket is an outline, so the bucket's colour patch behind the button shows through it.
void bucket(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    const Shape pail = polygon({f.at(0.2, 0.34), f.at(0.8, 0.34), f.at(0.7, 0.9), f.at(0.3, 0.9)});
    c.fill(ring(pail, f.of(0.07)), ink);
    // The handle is a ring round the pail's top with everything below y = 0.36 removed, which
    // leaves only its upper arc.
    c.fill(subtract(ring(circle(f.at(0.5, 0.36), f.of(0.3)), f.of(0.06)), rectangle(f.rect(0, 0.36, 1, 1))), ink);
}

void tick(Canvas& c, const IconFrame& f, const Rgba& ink)
{
    // Two strokes that meet at (0.42, 0.72), the tick's lowest point.
    c.fill(segment(f.at(0.22, 0.52), f.at(0.42, 0.72), f.of(0.13)), ink);
    c.fill(segment(f.at(0.42, 0.72), f.at(0.78, 0.3), f.of(0.13)), ink);
}

void addButton(ImageTable& table, const std::string& name, int size, Base base, Icon icon, bool selected = false)
{
    // The lambda captures by value because the entry is drawn after addButton has returned, when
    // its arguments are gone.
    table.push_back({name + ".png", size, size, false, [=](Canvas& c) {
                         drawBase(c, base, selected);
                         // The margin is 22% of the size: a 50-pixel button gets a 28-pixel frame
                         // at (11, 11), since iconFrame takes twice the margin from the shorter
                         // side.
                         icon(c, iconFrame(c, size * 0.22), selected ? kInkSelected : kInk);
                     }});
}

// Seven page dots 13 pixels apart, the `selected`-th (1..7; 0 for none) blue.
void drawDotRow(Canvas& c, int selected)
{
    // The centres sit 13 pixels apart either side of the middle. On the 100-pixel row they run
    // from 11 to 89, so the 4-pixel dots stay inside the image.
    for (int k = 0; k < 7; ++k) {
        const Point centre{c.width() / 2.0 + 13 * (k - 3), c.height() / 2.0};
        // selected counts from 1, so 0 matches no k and the whole row stays grey.
        c.fill(circle(centre, 4), k + 1 == selected ? kDotBlue : grey(0.85, 0.9));
        c.fill(ring(circle(centre, 4), 1), grey(0.2, 0.6));
    }
}

void addDots(ImageTable& table)
{
    for (bool selected : {false, true}) {
        // A single dot on a 9 × 9 image, centred on 4.5 so that its radius of 4 leaves half a
        // pixel at each edge.
        table.push_back({selected ? "gf1_btn_dot_selected.png" : "gf1_btn_dot.png", 9, 9, false, [=](Canvas& c) {
                             c.fill(circle({4.5, 4.5}, 4), selected ? kDotBlue : grey(0.85, 0.9));
                             c.fill(ring(circle({4.5, 4.5}, 4), 1), grey(0.2, 0.6));
                         }});
    }
    // One row per page, with the n-th dot blue; n is captured by value for the same reason as in
    // addButton.
    for (int n = 1; n <= 7; ++n)
        table.push_back({"gf1_dots_" + std::to_string(n) + ".png", 100, 14, false, [=](Canvas& c) { drawDotRow(c, n); }});
}

// A pointing hand: the glyph in white, outlined by itself in dark.
void drawHand(Canvas& c)
{
    const Point centre{c.width() / 2.0, c.height() / 2.0};
    // Nine dark copies offset by −2, 0 and 2 on each axis build the outline, and the light glyph
    // drawn last covers their middle.
    for (int dx = -2; dx <= 2; dx += 2)
        for (int dy = -2; dy <= 2; dy += 2)
            c.text("\u261D", {centre.x + dx, centre.y + dy}, c.height() * 0.8, grey(0.1));
    c.text("\u261D", centre, c.height() * 0.8, {1, 0.9, 0.8, 1});
}

} // namespace

void addControlImages(ImageTable& table)
{
    // The platform buttons over the canvas and their selected states.
    addButton(table, "gf1_btn_camera", 50, Base::Round, camera);
    addButton(table, "gf1_btn_switch", 50, Base::Round, rotate);
    // The brush button is larger than its neighbours, at 56.
    addButton(table, "gf1_btn_brush", 56, Base::Round, brush);
    addButton(table, "gf1_btn_cog", 50, Base::Round, cog);
    addButton(table, "gf1_btn_paper", 50, Base::Round, paper);
    // 48: placed from the bottom anchor 24 points up, a taller one would stick out of the screen.
    addButton(table, "gf1_btn_share", 48, Base::Round, share);
    addButton(table, "gf1_btn_brush_close", 44, Base::Round, cross);
    addButton(table, "gf1_btn_undo", 44, Base::Round, undo);
    // Selected variants reuse the same icon, drawn in the selected ink on the light base.
    addButton(table, "gf1_btn_undo_selected", 44, Base::Round, undo, true);
    addButton(table, "gf1_btn_previous", 40, Base::Round, left);
    addButton(table, "gf1_btn_previous_selected", 40, Base::Round, left, true);
    addButton(table, "gf1_btn_next", 40, Base::Round, right);
    addButton(table, "gf1_btn_next_selected", 40, Base::Round, right, true);
    addButton(table, "gf1_btn_brushsize", 44, Base::Round, brushSizes);
    // The engine menu's items.
    addButton(table, "gf_undo_new", 48, Base::Square, undo);
    addButton(table, "gf_mag_plus", 48, Base::Square, magPlus);
    addButton(table, "gf_mag_minus", 48, Base::Square, magMinus);
    addButton(table, "gf_cog_new", 48, Base::Square, cog);
    addButton(table, "gf_camera_new", 48, Base::Square, camera);
    addButton(table, "gf_rotate_button", 48, Base::Square, rotate);
    addButton(table, "gf_paint_new", 48, Base::Square, brush);
    addButton(table, "gf_paint_new_exit", 48, Base::Square, paintExit);
    addButton(table, "gf_disk_new", 48, Base::Square, disk);
    addButton(table, "gf_mail_new", 48, Base::Square, mail);
    addButton(table, "gf_fb_new", 48, Base::Square, letterF);
    addButton(table, "gf1_l_arrow", 40, Base::Square, left);
    addButton(table, "gf1_l_arrow_selected", 40, Base::Square, left, true);
    addButton(table, "gf1_r_arrow", 40, Base::Square, right);
    addButton(table, "gf1_r_arrow_selected", 40, Base::Square, right, true);
    // The paint palette.
    addButton(table, "paint_bucket_icon_open", 50, Base::None, bucket);
    addButton(table, "eraser_icon", 50, Base::Round, eraser);
    addButton(table, "eraser_icon_open", 50, Base::Round, eraser, true);
    // The paper chooser's selection tick.
    table.push_back({"gf2_greentick.png", 32, 32, false, [](Canvas& c) {
                         c.fill(circle({16, 16}, 14.5), {0.18, 0.68, 0.25, 1});
                         c.fill(ring(circle({16, 16}, 14.5), 1.5), grey(1));
                         // A margin of 5 gives a 22-pixel frame on the 32-pixel badge.
                         tick(c, iconFrame(c, 5), kInk);
                     }});
    addDots(table);
    table.push_back({"hand.png", 64, 64, false, drawHand});
}
