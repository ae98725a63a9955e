// The floating widget's tab, the side menu's info button and the bundled icon of the maker's
// next app ("tintaro", the launch app the framework ships an icon for).

#include "ImageTable.h"

namespace {

const Rgba kTabTop = {0.16, 0.22, 0.38, 0.96};
const Rgba kTabBottom = {0.07, 0.10, 0.20, 0.96};
const Rgba kTabEdge = {0.45, 0.7, 1, 0.9};

// Straight on the left, where it touches the screen's edge; rounded on the right.
void drawTab(Canvas& c)
{
    const double w = c.width(), h = c.height();
    const Shape tab = roundedRect(RectMake(-h * 0.3, 1, w + h * 0.3 - 1, h - 2), h * 0.22);
    c.fillVertical(tab, kTabTop, kTabBottom);
    c.fill(ring(tab, 1.5), kTabEdge);
}

void drawInfo(Canvas& c)
{
    const double w = c.width();
    c.fill(circle({w / 2, w / 2}, w / 2 - 2), {0.25, 0.6, 0.95, 1});
    c.text("i", {w / 2, w / 2}, w * 0.62, grey(1), true);
}

void drawNextAppIcon(Canvas& c)
{
    const double w = c.width();
    const Shape base = roundedRect(RectMake(0, 0, w, w), w * 0.22);
    c.fillVertical(base, {0.98, 0.62, 0.22, 1}, {0.86, 0.24, 0.36, 1});
    c.fill(segment({w * 0.28, w * 0.76}, {w * 0.72, w * 0.3}, w * 0.12), grey(1));
    c.fill(circle({w * 0.24, w * 0.8}, w * 0.07), {0.2, 0.16, 0.24, 1});
    c.text("T", {w * 0.7, w * 0.72}, w * 0.34, grey(1, 0.9), true);
}

}  // namespace

void addFrameworkMenuImages(ImageTable& table)
{
    table.push_back({"qvwidget_tab.png", 72, 80, false, drawTab});
    table.push_back({"qvwidget_info.png", 28, 28, false, drawInfo});
    table.push_back({"icon_tintaro.png", 120, 120, false, drawNextAppIcon});
}
