/*
 * Lays out UTF-8 text in a font's FreeType face and either reports the size of the lines or
 * renders them glyph by glyph into a bitmap context. Each public function takes textLock() and
 * passes the text through layOut, which splits it at newlines, wraps, clips or truncates each
 * paragraph, then cuts the result to a line count. Widths stay in 26.6 fixed point (64 units per
 * pixel) until sizeOf or the drawing code turns them into pixels.
 */
#include "StringDrawing.h"

#include "FontFace.h"
#include "foundation/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char32_t kEllipsis = 0x2026;
// Means no width limit: toFixed answers it for huge widths, wrapping never breaks against it, and
// layOut then skips truncation.
constexpr FT_Pos kUnlimited = std::numeric_limits<FT_Pos>::max() / 4;

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Widths of code point runs in 26.6 pixels, kerning included. Callers hold textLock().
class Measure {
public:
    explicit Measure(Font::Face& face) : face_(face) {}

    // A `previous` of 0 marks the start of a line, so no kerning is added.
    FT_Pos advance(char32_t previous, char32_t current)
    {
        const Font::Face::Glyph& glyph = face_.glyph(current);
        return glyph.advance + (previous ? face_.kerning(face_.glyph(previous).index, glyph.index) : 0);
    }

    FT_Pos width(std::u32string_view text)
    {
        FT_Pos total = 0;
        for (size_t i = 0; i < text.size(); ++i)
            total += advance(i ? text[i - 1] : 0, text[i]);
        return total;
    }

private:
    Font::Face& face_;
};

std::u32string_view trimTrailingSpaces(std::u32string_view line)
{
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

// Greedy wrapping: by words (a word longer than the width breaks between characters) or by
// characters. Spaces may run past the width; they are dropped at a wrapped line's ends.
void wrapParagraph(Measure& measure, std::u32string_view paragraph, FT_Pos maxWidth, bool byWord,
                   std::vector<std::u32string>& lines)
{
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    if (paragraph.empty()) {
        lines.emplace_back();
        return;
    }
    size_t start = 0;
    while (start < paragraph.size()) {
        FT_Pos width = 0;
        size_t end = start;
        size_t wordBreak = std::u32string_view::npos;
        // The end > start tests keep at least one character per line, so each pass moves on even
        // when a single glyph is wider than the limit. wordBreak ends at the space after the last
        // whole word seen.
        for (; end < paragraph.size(); ++end) {
            const char32_t c = paragraph[end];
            if (isSpace(c) && end > start && !isSpace(paragraph[end - 1]))
                wordBreak = end;
            const FT_Pos advance = measure.advance(end > start ? paragraph[end - 1] : 0, c);
            if (!isSpace(c) && end > start && width + advance > maxWidth)
                break;
            width += advance;
        }
        // The last line keeps its trailing spaces.
        if (end == paragraph.size()) {
            lines.emplace_back(paragraph.substr(start));
            return;
        }
        // Example with 3 px glyphs, a 10 px width and "ab cd": "c" would reach 12 px, so the scan
        // stops at 3. Word mode steps back to wordBreak 2, giving "ab", and "cd" goes on the next
        // line.
        if (byWord && wordBreak != std::u32string_view::npos)
            end = wordBreak;
        lines.emplace_back(trimTrailingSpaces(paragraph.substr(start, end - start)));
        start = end;
        while (start < paragraph.size() && isSpace(paragraph[start]))
            ++start;
    }
}

// Shortens a line that is too wide, putting an ellipsis where the text was cut.
std::u32string truncate(Measure& measure, const std::u32string& line, FT_Pos maxWidth, LineBreakMode mode)
{
    if (measure.width(line) <= maxWidth)
        return line;
    // head and tail count the code points kept from each end. Any mode other than head or tail
    // truncation splits in the middle.
    size_t head = mode == kLineBreakByTruncatingHead ? 0 : mode == kLineBreakByTruncatingTail ? line.size()
                                                                                              : (line.size() + 1) / 2;
    size_t tail = line.size() - head;
    auto candidate = [&] { return line.substr(0, head) + kEllipsis + line.substr(line.size() - tail); };
    // Drops one code point from the longer side, or from the tail on a tie: "abcdefg" truncated in
    // the middle goes 4+3, 3+3, 3+2, 2+2. If nothing fits, only the ellipsis remains.
    while ((head > 0 || tail > 0) && measure.width(candidate()) > maxWidth)
        (head > tail ? head : tail) -= 1;
    return candidate();
}

struct Layout {
    std::vector<std::u32string> lines;
    FT_Pos widest = 0;
};

Layout layOut(Measure& measure, const std::string& text, FT_Pos maxWidth, size_t maxLines, LineBreakMode mode)
{
    Layout layout;
    const std::u32string codepoints = decodeUtf8(text);
    if (codepoints.empty())
        return layout;
    const bool wraps = mode == kLineBreakByWordWrapping || mode == kLineBreakByCharWrapping;
    std::u32string_view rest(codepoints);
    while (true) {
        const size_t newline = rest.find(U'\n');
        // One \r before each \n is dropped, and text ending in \n gets a final empty line.
        std::u32string_view paragraph = rest.substr(0, newline);
        if (!paragraph.empty() && paragraph.back() == U'\r')
            paragraph.remove_suffix(1);
        if (wraps)
            wrapParagraph(measure, paragraph, maxWidth, mode == kLineBreakByWordWrapping, layout.lines);
        else if (mode == kLineBreakByClipping || maxWidth >= kUnlimited)
            layout.lines.emplace_back(paragraph);
        else
            layout.lines.push_back(truncate(measure, std::u32string(paragraph), maxWidth, mode));
        if (newline == std::u32string_view::npos)
            break;
        rest.remove_prefix(newline + 1);
    }
    // Lines are cut to maxLines only after every paragraph has been laid out.
    if (layout.lines.size() > maxLines)
        layout.lines.resize(maxLines);
    for (const std::u32string& line : layout.lines)
        layout.widest = std::max(layout.widest, measure.width(line));
    return layout;
}

// Widths past a million pixels are as good as unlimited.
FT_Pos toFixed(double pixels) { return pixels >= 1e6 ? kUnlimited : FT_Pos(std::floor(pixels * 64)); }

// Never answers fewer than 1, and a NaN, infinite or huge quotient means no limit. The 1e-9 lets a
// height of exactly three lines count as 3; 40 px at 15 px per line gives 2.
size_t linesFitting(double height, double lineHeight)
{
    if (!(height / lineHeight < 1e6))
        return std::numeric_limits<size_t>::max();
    return std::max<size_t>(1, size_t(std::floor(height / lineHeight + 1e-9)));
}

Size sizeOf(const Layout& layout, double lineHeight)
{
    if (layout.lines.empty())
        return SizeZero;
    // A widest of 1000 units is 15.625 px, which rounds up to 16.
    return {std::ceil(layout.widest / 64.0), std::ceil(double(layout.lines.size()) * lineHeight)};
}

// Renders one line with its baseline at device row `baseline`, starting at column `left`.
void drawLine(BitmapContext& context, Font::Face& face, const std::u32string& line, double left, long baseline,
              const BitmapContext::PixelClip& clip)
{
    FT_Pos pen = FT_Pos(std::lround(left * 64));
    for (size_t i = 0; i < line.size(); ++i) {
        const Font::Face::Glyph glyph = face.glyph(line[i]);
        if (i)
            pen += face.kerning(face.glyph(line[i - 1]).index, glyph.index);
        // Glyphs that fail to load, or that are not top-down 8-bit grey, are skipped, but the pen
        // still advances past them. (pen + 32) >> 6 rounds the pen to the nearest column.
        if (FT_Load_Glyph(face.face, glyph.index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0)
                context.fillMask(int((pen + 32) >> 6) + slot->bitmap_left, int(baseline) - slot->bitmap_top,
                                 bitmap.buffer, int(bitmap.width), int(bitmap.rows), size_t(bitmap.pitch), clip);
        }
        pen += glyph.advance;
    }
}

} // namespace

Size stringSizeWithFont(const std::string& text, const Font& font)
{
    // With unlimited width and lines, each paragraph stays on one line.
    LMLockGuard lock(textLock());
    Measure measure(font.face());
    return sizeOf(layOut(measure, text, kUnlimited, std::numeric_limits<size_t>::max(), kLineBreakByWordWrapping),
                  font.lineHeight());
}

Size stringSizeWithFont(const std::string& text, const Font& font, const Size& constrained,
                        LineBreakMode lineBreakMode)
{
    // A zero height still keeps one line.
    if (constrained.width < 0 || constrained.height < 0)
        return SizeZero;
    LMLockGuard lock(textLock());
    Measure measure(font.face());
    const size_t maxLines = linesFitting(constrained.height, font.lineHeight());
    return sizeOf(layOut(measure, text, toFixed(constrained.width), maxLines, lineBreakMode), font.lineHeight());
}

std::vector<std::string> linesOfString(const std::string& text, const Font& font, double width,
                                       LineBreakMode lineBreakMode)
{
    if (width < 0)
        return {};
    LMLockGuard lock(textLock());
    Measure measure(font.face());
    const Layout layout = layOut(measure, text, toFixed(width), std::numeric_limits<size_t>::max(), lineBreakMode);
    std::vector<std::string> lines(layout.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const char32_t code : layout.lines[i])
            appendUtf8(lines[i], code);
    }
    return lines;
}

bool drawStringInRect(BitmapContext& context, const std::string& text, const Rect& rect, const Font& font,
                      LineBreakMode lineBreakMode, TextAlignment alignment, Size* usedSize)
{
    if (rect.size.width < 0 || rect.size.height < 0)
        return false;
    // Layout runs in the bounding box of the four transformed corners, measured in device pixels,
    // so a rotated or flipped transform still gives an upright box.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Point corner : {rect.origin, Point{rect.origin.x + rect.size.width, rect.origin.y},
                               Point{rect.origin.x, rect.origin.y + rect.size.height},
                               Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}}) {
        const Point device = PointApplyAffineTransform(corner, context.ctm());
        minX = std::min(minX, device.x), maxX = std::max(maxX, device.x);
        minY = std::min(minY, device.y), maxY = std::max(maxY, device.y);
    }
    const auto toPixel = [](double v) { return int(std::lround(std::clamp(v, -1e7, 1e7))); };
    // Bitmap rows count from the top, so device y is flipped against the context height. The clamp
    // keeps the rounded values within int.
    const BitmapContext::PixelClip clip{toPixel(minX), context.height() - toPixel(maxY), toPixel(maxX),
                                        context.height() - toPixel(minY)};
    const double boxWidth = maxX - minX, boxHeight = maxY - minY;

    LMLockGuard lock(textLock());
    Font::Face& face = font.face();
    Measure measure(face);
    const double lineHeight = font.lineHeight();
    const Layout layout = layOut(measure, text, toFixed(boxWidth), linesFitting(boxHeight, lineHeight), lineBreakMode);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const double width = measure.width(layout.lines[i]) / 64.0;
        const double spare = boxWidth - width;
        // spare is negative for a line wider than the box, so centred and right-aligned lines then
        // start left of it.
        const double offset = alignment == kTextAlignmentCenter ? spare / 2
                            : alignment == kTextAlignmentRight  ? spare
                                                                : 0;
        // The baseline of line i sits i line heights below the box's top row, plus the ascender.
        const long baseline = std::lround(clip.top + double(i) * lineHeight + font.ascender());
        drawLine(context, face, layout.lines[i], std::round(minX + offset), baseline, clip);
    }
    if (usedSize)
        *usedSize = sizeOf(layout, lineHeight);
    // Empty text draws nothing but still answers true.
    return true;
}
