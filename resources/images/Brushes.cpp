// The brush stamps (white with soft alpha, tinted by the paint colour when stamped), the
// brush-size preview and its backing, and the plain white background.

#include "ImageTable.h"
#include "Looks.h"

#include <string>

void addBrushImages(ImageTable& table)
{
    table.push_back({"firenew.png", 64, 64, false, [](Canvas& c) { drawSoftDisc(c, grey(1), 0.3); }});
    for (int n : {5, 10, 12, 15, 20, 25, 30}) {
        table.push_back({"brush" + std::to_string(n) + ".png", 2 * n, 2 * n, false,
                         [](Canvas& c) { drawSoftDisc(c, grey(1), 0.5); }});
    }
    table.push_back({"stars.png", 64, 64, false, [](Canvas& c) { drawSoftDisc(c, {0.12, 0.15, 0.3, 1}, 0.8); }});
    table.push_back({"BrushSizeFiller.png", 120, 120, false, [](Canvas& c) {
                         drawCard(c, RectMake(2, 2, 116, 116), 18, grey(0.98, 0.95), grey(0.88, 0.95), grey(0.5));
                     }});
    table.push_back({"white.png", 320, 568, true, [](Canvas& c) { c.fillAll(grey(1)); }});
}
