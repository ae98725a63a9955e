#pragma once
// Measuring strings (UTF-8) and drawing them into bitmap contexts with a system font.

#include "image/BitmapContext.h"
#include "Font.h"

#include <string>
#include <vector>

// The platform's line-break modes.
enum LineBreakMode : int64_t {
    kLineBreakByWordWrapping = 0,
    kLineBreakByCharWrapping = 1,
    kLineBreakByClipping = 2,
    kLineBreakByTruncatingHead = 3,
    kLineBreakByTruncatingTail = 4,
    kLineBreakByTruncatingMiddle = 5,
};

// The platform's text alignment, as the engine passes it through.
enum TextAlignment : int64_t {
    kTextAlignmentLeft = 0,
    kTextAlignmentCenter = 1,
    kTextAlignmentRight = 2,
};

// Size of the string on one line per paragraph ("\n" still breaks lines), widths and heights
// rounded up to whole pixels.
Size stringSizeWithFont(const std::string& text, const Font& font);

// Size of the string laid out within `constrained` (width for breaking, height for the lines
// kept; at least one line is kept). A negative constrained width or height answers SizeZero.
Size stringSizeWithFont(const std::string& text, const Font& font, const Size& constrained,
                        LineBreakMode lineBreakMode);

// The lines the string breaks into within `width`, as the two functions above and below break
// them ("\n" ends a line; an empty text has no line).
std::vector<std::string> linesOfString(const std::string& text, const Font& font, double width,
                                       LineBreakMode lineBreakMode);

// Draws the string with the context's fill colour inside `rect`. The rectangle goes through
// the context's transform; the text is laid out in the device box it covers, upright in memory,
// lines from the box's top row down, clipped to the box; glyphs keep the font's size in pixels
// whatever the transform's scale. Lines that do not fit the box's height whole are dropped
// (the first line always stays). Stores the laid-out size in `usedSize` when given; answers
// false, drawing nothing, for a rectangle with a negative width or height.
bool drawStringInRect(BitmapContext& context, const std::string& text, const Rect& rect, const Font& font,
                      LineBreakMode lineBreakMode, TextAlignment alignment, Size* usedSize = nullptr);
