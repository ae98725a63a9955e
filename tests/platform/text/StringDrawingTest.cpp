/*
 * Tests font lookup by name, the sharing of font faces, text measurement, and drawing into 8-bit
 * bitmap contexts. The drawing tests build a context laid out like a text texture, draw into a
 * rectangle, then scan the bytes for the box of non-zero ones and compare that box with the
 * rectangle and the alignment. One test copies an installed face under a new family name,
 * registers it with fontconfig and cuts the file short. A child process under a time limit then
 * checks that opening it fails and is logged, rather than hanging.
 */
#include "text/StringDrawing.h"

#include "foundation/FileSystem.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <string_view>
#include <unistd.h>

namespace {

// Columns and rows (memory order) that hold any ink, as an inclusive box.
struct InkBox {
    // The box starts inverted, with left and top huge and right and bottom at -1, so the first
    // inked byte sets all four; right stays -1 only when nothing was inked.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

InkBox inkOf(const BitmapContext& context)
{
    InkBox box;
    for (int row = 0; row < context.height(); ++row) {
        for (int column = 0; column < context.width(); ++column) {
            // One byte is read per pixel at row * bytesPerRow + column, since a row in memory can
            // be wider than the pixels it holds.
            if (context.data()[size_t(row) * context.bytesPerRow() + size_t(column)] == 0)
                continue;
            box.left = std::min(box.left, column), box.right = std::max(box.right, column);
            box.top = std::min(box.top, row), box.bottom = std::max(box.bottom, row);
        }
    }
    return box;
}

// The text-texture set-up: a top-down A8 context of power-of-two size, white ink.
LMRef<BitmapContext> textContext(int width, int height, ColorModel model = ColorModel::None)
{
    // With no color model the context holds alpha only; with the Grey model used below it holds
    // grey without alpha. Either way there is a single 8-bit channel, which is what inkOf reads.
    LMRef<BitmapContext> context = BitmapContext::create(nullptr, width, height, 8, 0, model,
                                                         model == ColorModel::None ? kImageAlphaOnly : kImageAlphaNone);
    // The fill is white at full alpha, so drawn text shows as non-zero bytes on a blank context,
    // whose bytes inkOf reads as zero.
    context->setGrayFillColor(1, 1);
    // Moving the origin to the bottom and then flipping y makes y grow downwards, so text drawn
    // near y 0 lands in the first rows in memory.
    context->translateCTM(0, height);
    context->scaleCTM(1, -1);
    return context;
}

TEST(Font, NamesResolveThroughTheAliasTableOrInstalledFamilies)
{
    // Each name must give a font that reports exactly the name asked for, case included, with a
    // positive ascent over descent and a line taller than the point size.
    for (const char* name : {"Marker Felt", "helvetica", "Helvetica", "Arial", "Helvetica-Bold", "Courier",
                             "Times New Roman", "DejaVu Sans", "DejaVuSans-Bold"}) {
        LMRef<Font> font = Font::fontWithName(name, 24);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->fontName(), name);
        EXPECT_GT(font->lineHeight(), 24);
        EXPECT_GT(font->ascender(), font->descender());
    }
    // A bold style must come from another file than the regular one; an unknown family, an empty
    // name, and a size of zero or below give no font.
    EXPECT_NE(Font::fontWithName("Helvetica-Bold", 12)->filePath(), Font::fontWithName("Helvetica", 12)->filePath());
    EXPECT_FALSE(Font::fontWithName("No Such Font Family", 24));
    EXPECT_FALSE(Font::fontWithName("", 24));
    EXPECT_FALSE(Font::fontWithName("Helvetica", 0));
    EXPECT_FALSE(Font::fontWithName("Helvetica", -3));
}

TEST(Font, FontsOfOneFileAndSizeShareTheirFace)
{
    LMRef<Font> helvetica = Font::fontWithName("Helvetica", 12);
    LMRef<Font> arial = Font::fontWithName("Arial", 12);  // the same file
    LMRef<Font> larger = Font::fontWithName("Helvetica", 24);
    ASSERT_TRUE(helvetica && arial && larger);
    // Helvetica and Arial resolve to one file, so at one size they share a single face object;
    // another size gets its own face, with about twice the line height.
    EXPECT_EQ(&helvetica->face(), &arial->face());
    EXPECT_NE(&helvetica->face(), &larger->face());
    EXPECT_NEAR(larger->lineHeight(), 2 * helvetica->lineHeight(), 1.5);

    // The face outlives the font that opened it while another holds it.
    const double lineHeight = arial->lineHeight();
    // Dropping helvetica must leave the shared face alive for arial, which still measures text
    // with it.
    helvetica = nullptr;
    EXPECT_EQ(arial->lineHeight(), lineHeight);
    EXPECT_GT(stringSizeWithFont("Shared", *arial).width, 0);
}

// The face with a family of its own: every "DejaVu" in its names, in their single-byte and UTF-16
// records alike, becomes "Trunca" (as long, so no offset in the file moves).
std::string renamedFace(std::string face)
{
    using namespace std::string_view_literals;
    // A name is stored either as single bytes or as big-endian UTF-16, where each letter follows a
    // zero byte; both spellings are replaced.
    const std::pair<std::string_view, std::string_view> renames[] = {
        {"DejaVu"sv, "Trunca"sv}, {"\0D\0e\0j\0a\0V\0u"sv, "\0T\0r\0u\0n\0c\0a"sv}};
    for (const auto& [from, to] : renames)
        for (size_t at = face.find(from); at != std::string::npos; at = face.find(from, at))
            face.replace(at, from.size(), to);
    return face;
}

TEST(Font, AFontFileCutShortAfterItWasFoundIsRefusedWithoutWaiting)
{
    const LMRef<Font> installed = Font::fontWithName("DejaVu Sans", 12);
    ASSERT_TRUE(installed);
    std::string face;
    ASSERT_TRUE(readWholeFile(installed->filePath(), face));
    TempFolder folder;
    const std::string path = folder.file("Cut.ttf");
    folder.write("Cut.ttf", renamedFace(face));
    // A reader that takes the end of the file for a pause would wait for ever: the child is killed
    // and the test fails.
    const auto code = exitCodeWithin(kHangLimit, [&] {
        // Registering the file with the current fontconfig configuration makes "Trunca Sans"
        // findable by family before the file is cut.
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
            return 2;
        // Cut inside the table directory once fontconfig has read the names: its sixth entry runs
        // past the end.
        constexpr off_t kCut = 12 + 16 * 5 + 8;
        if (::truncate(path.c_str(), kCut) != 0)
            return 3;
        CaptureLog log;
        // 0 only when the lookup gives no font and the log captured around it names Cut.ttf; 1
        // marks a wrong answer, while 2 and 3 mark a failed setup.
        return !Font::fontWithName("Trunca Sans", 12) && log.contains("Cut.ttf") ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0));
}

TEST(StringSize, SingleLineAndConstrainedLayouts)
{
    LMRef<Font> font = Font::fontWithName("Helvetica", 20);
    // Heights are whole numbers: one line measures ceil(lineHeight), and n lines measure ceil(n *
    // lineHeight), not n times the rounded line.
    const double line = std::ceil(font->lineHeight());
    const Size word = stringSizeWithFont("Sketch", *font);
    EXPECT_GT(word.width, 30);
    EXPECT_EQ(word.height, line);
    EXPECT_GT(stringSizeWithFont("Sketch Sketch", *font).width, 2 * word.width);
    EXPECT_EQ(stringSizeWithFont("", *font), SizeZero);
    EXPECT_EQ(stringSizeWithFont("ab\ncd", *font).height, std::ceil(2 * font->lineHeight()));
    EXPECT_EQ(stringSizeWithFont("héllo", *font).height, line);  // UTF-8 input

    // At 1.2 words wide, each line holds one "Sketch", which gives four lines; with the height
    // capped at 2.5 lines, only two whole lines are counted.
    const Size wrapped = stringSizeWithFont("Sketch Sketch Sketch Sketch", *font, SizeMake(word.width * 1.2, 1000),
                                            kLineBreakByWordWrapping);
    EXPECT_LE(wrapped.width, word.width * 1.2);
    EXPECT_EQ(wrapped.height, std::ceil(4 * font->lineHeight()));
    const Size capped = stringSizeWithFont("Sketch Sketch Sketch Sketch", *font, SizeMake(word.width * 1.2, 2.5 * line),
                                           kLineBreakByWordWrapping);
    EXPECT_EQ(capped.height, std::ceil(2 * font->lineHeight()));
    // Truncating the tail keeps the text on one line, no wider than the 60 allowed.
    const Size truncated = stringSizeWithFont("a rather long line of text", *font, SizeMake(60, 1000),
                                              kLineBreakByTruncatingTail);
    EXPECT_LE(truncated.width, 60);
    EXPECT_EQ(truncated.height, line);
    // A negative width gives a zero size instead of a layout.
    EXPECT_EQ(stringSizeWithFont("x", *font, SizeMake(-1, 10), kLineBreakByWordWrapping), SizeZero);
}

TEST(StringDrawing, InkStaysInsideTheBox)
{
    LMRef<Font> font = Font::fontWithName("Marker Felt", 24);
    // Marker Felt at 24 must wrap inside the 100 by 20 box in both the alpha-only and the grey
    // context.
    for (ColorModel model : {ColorModel::None, ColorModel::Grey}) {
        LMRef<BitmapContext> context = textContext(128, 32, model);
        ASSERT_TRUE(drawStringInRect(*context, "Wide wide wide wide text", RectMake(0, 0, 100, 20), *font,
                                     kLineBreakByWordWrapping, kTextAlignmentLeft));
        const InkBox ink = inkOf(*context);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, 0);
        EXPECT_LT(ink.right, 100);
        EXPECT_LT(ink.bottom, 20);
        EXPECT_LT(ink.top, 10);  // first line at the top, in memory order
    }
}

TEST(StringDrawing, AlignmentMovesInkAcrossTheBox)
{
    LMRef<Font> font = Font::fontWithName("Arial", 16);
    InkBox boxes[3];
    // The values 0, 1 and 2 are cast to TextAlignment; the checks below treat them as left, centre
    // and right.
    for (int alignment = 0; alignment < 3; ++alignment) {
        LMRef<BitmapContext> context = textContext(256, 32);
        ASSERT_TRUE(drawStringInRect(*context, "Hi", RectMake(0, 0, 200, 30), *font, kLineBreakByWordWrapping,
                                     TextAlignment(alignment)));
        boxes[alignment] = inkOf(*context);
        ASSERT_FALSE(boxes[alignment].empty());
    }
    // The ink width comes from the left-aligned run; centred ink must have its middle within 4 of
    // 100, the middle of the 200-wide box, and right-aligned ink must end between 194 and 200.
    const int width = boxes[0].right - boxes[0].left;
    EXPECT_LT(boxes[0].left, 5);
    EXPECT_NEAR(boxes[1].left + width / 2.0, 100, 4);
    EXPECT_GT(boxes[2].right, 194);
    EXPECT_LT(boxes[2].right, 200);
}

TEST(StringDrawing, WrappedLinesGoDownAndBadRectanglesDrawNothing)
{
    LMRef<Font> font = Font::fontWithName("Helvetica", 16);
    LMRef<BitmapContext> context = textContext(64, 128);
    Size used;
    // used reports the size laid out; four "aa" words in a 40-wide box need at least two lines,
    // and ink below one line height shows that the second line was drawn lower down.
    ASSERT_TRUE(drawStringInRect(*context, "aa aa aa aa", RectMake(0, 0, 40, 128), *font, kLineBreakByWordWrapping,
                                 kTextAlignmentLeft, &used));
    EXPECT_GE(used.height, 2 * font->lineHeight());
    EXPECT_GT(inkOf(*context).bottom, font->lineHeight());

    LMRef<BitmapContext> untouched = textContext(64, 64);
    // A negative width or height makes drawing refuse with false, and no ink is left on the
    // context.
    EXPECT_FALSE(drawStringInRect(*untouched, "aa", RectMake(0, 0, -10, 20), *font, kLineBreakByWordWrapping,
                                  kTextAlignmentLeft));
    EXPECT_FALSE(drawStringInRect(*untouched, "aa", RectMake(0, 0, 10, -20), *font, kLineBreakByWordWrapping,
                                  kTextAlignmentLeft));
    EXPECT_TRUE(inkOf(*untouched).empty());
}

} // namespace
