// The framework's cross-promotion placeholder: the corner advert shown until the promoted app's
// own icon has been downloaded.

#include "ImageTable.h"
#include "Looks.h"

namespace {

void drawCornerAdPlaceholder(Canvas& c)
{
    const double w = c.width(), h = c.height();
    drawCard(c, RectMake(3, 3, w - 6, h - 6), 24, {0.98, 0.72, 0.2, 1}, {0.9, 0.36, 0.12, 1}, {0.55, 0.2, 0.05, 1});
    c.fill(circle({w / 2, h * 0.42}, w * 0.22), grey(1, 0.95));
    c.fill(polygon({{w * 0.44, h * 0.31}, {w * 0.44, h * 0.53}, {w * 0.61, h * 0.42}}), {0.9, 0.36, 0.12, 1});
    c.text("Play more", {w / 2, h * 0.8}, 17, grey(1), true);
}

} // namespace

void addFrameworkPromoImages(ImageTable& table)
{
    table.push_back({"bl_cornerad_placeholder.png", 120, 120, false, drawCornerAdPlaceholder});
}
