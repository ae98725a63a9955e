/*
 * Tests bitmap-font labels and the .fnt configuration parser behind them. Label tests write a font
 * with writeFont, build a label from it and check glyph sprite positions in pixels, content size,
 * kerning, sprite reuse across setString, drawn colours and opacity. Parser tests pass text
 * straight to configurationWithContents with a 64-pixel limit and check which lines are kept,
 * which are refused and what CaptureLog records. Configurations are cached per file, so TearDown
 * purges that cache and the tests check that refused fonts never enter it.
 */
#include "LabelTestSupport.h"

#include "content/labels/LMLabelBMFont.h"
#include "files/LMFileFaultLog.h"
#include "director/LMDirector.h"
#include "sprites/LMSprite.h"

namespace {

class LabelBMFontTest : public LabelFixture {
protected:
    // Purging here stops a configuration cached by one test from being reused by the next, which
    // rewrites the same file name.
    void TearDown() override
    {
        LMLabelBMFont::purgeCachedData();
        LabelFixture::TearDown();
    }
    // Glyph sprites are tagged with the character's index in the string, so a newline's index has
    // no sprite.
    static LMSprite* glyph(LMLabelBMFont& label, int64_t index)
    {
        return static_cast<LMSprite*>(label.getChildByTag(index));
    }
    // Shrinking the string hides sprites rather than removing them, so counting only visible
    // children gives the drawn glyph count.
    static uint64_t visibleGlyphs(LMLabelBMFont& label)
    {
        uint64_t count = 0;
        for (LMObject* child : *label.children())
            count += static_cast<LMSprite*>(child)->visible() ? 1 : 0;
        return count;
    }
};

TEST_F(LabelBMFontTest, KerningMovesTheSecondCharacterCloser)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("AV", writeFont());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->kerningAmountForFirst('A', 'V'), -2);
    // Kerning is looked up per ordered pair, so the reverse pair has none.
    EXPECT_EQ(label->kerningAmountForFirst('V', 'A'), 0);
    // Centres: A at 0 + 4; V at advance 8, + 4, − 2. Line height 32, glyphs 8 high at the top.
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, 28));
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(10, 28));
    // V starts at 8 − 2 = 6 and is 8 wide, so the label ends at 14; the height is one 32-pixel
    // line.
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(14, 32));
}

TEST_F(LabelBMFontTest, NewlinesStartLowerLinesAtTheLeft)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("ab\nxy", writeFont());
    ASSERT_TRUE(label);
    // Two lines of 32 make 64, and the width is the longer line's two 8-pixel advances.
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(16, 64));
    // The first line is at the top: 64 − 4 puts an 8-high glyph's centre 4 below the label's top.
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, 60));
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(12, 60));
    EXPECT_EQ(glyph(*label, 2), nullptr) << "no sprite for the newline";
    // The second line restarts at x 0, one line height lower: 32 − 4 = 28.
    EXPECT_EQ(glyph(*label, 3)->positionInPixels(), PointMake(4, 28));
    // x is 8 + 4 + 1: x's advance, half of y's width and y's x offset.
    EXPECT_EQ(glyph(*label, 4)->positionInPixels(), PointMake(13, 28)) << "y's x offset of 1";

    label->setString("ab\n");
    // Only characters after a newline open a new line, so the height stays one line of 32.
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(16, 32)) << "a trailing newline adds no line";
    label->setString("");
    EXPECT_EQ(label->contentSizeInPixels(), SizeZero);
    // The empty string hides every sprite left over from "ab\n".
    EXPECT_EQ(visibleGlyphs(*label), 0u);
}

TEST_F(LabelBMFontTest, ShrinkingHidesSpritesAndRegrowingReusesThem)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("AVabx", writeFont());
    ASSERT_TRUE(label);
    // The sprite pointer stays valid because the shrinking setString keeps the sprite as a hidden
    // child.
    LMSprite* fifth = glyph(*label, 4);
    label->setString("AVa");
    EXPECT_EQ(label->children()->count(), 5u);
    EXPECT_EQ(visibleGlyphs(*label), 3u);
    EXPECT_FALSE(fifth->visible());
    label->setString("AVaby");
    EXPECT_EQ(label->children()->count(), 5u);
    // Regrowing to five characters shows the same sprite under tag 4 instead of making a new one.
    EXPECT_EQ(glyph(*label, 4), fifth);
    EXPECT_TRUE(fifth->visible());
    // The reused sprite takes the texture rect of its new character, y.
    EXPECT_EQ(fifth->textureRect(), RectMake(40, 0, 8, 8));
}

TEST_F(LabelBMFontTest, DrawsGlyphsInTheirColoursAndPassesOpacityOn)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("AV", writeFont());
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->doesOpacityModifyRGB());
    // Anchor in the middle of 14 × 32: the label's corner at (13, 4); A covers x 13..21, V 19..27,
    // both y 28..36.
    label->setPosition(PointMake(20, 20));
    setPixelProjection();
    setEngineDrawState();
    label->visit();
    EXPECT_EQ(pixelAt(15, 32), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(25, 32), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(15, 20), (RGBA{}));

    // With opacity modifying RGB, each colour channel is scaled by the opacity: 255 × 128 / 255 =
    // 128.
    label->setOpacity(128);
    const lmColor4B corner = glyph(*label, 0)->quad().tl.colors;
    EXPECT_EQ(corner, (lmColor4B{128, 128, 128, 128})) << "premultiplied by the character sprite";
    label->setAnchorPoint(PointMake(0, 0));
    // Glyph positions are relative to the label, so moving the anchor leaves V where it was.
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(10, 28));
}

TEST_F(LabelBMFontTest, LineHeightMinusOffsetIsSigned)
{
    // B sits 40 pixels below the line's top in a 32-pixel line: 8 pixels below the label.
    const std::string fnt =
        writeFont("char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=40 xadvance=8 page=0 chnl=15\n");
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("B", fnt);
    ASSERT_TRUE(label);
    // y is 32 − 40 − 4 = −12, kept as a negative value below the label's bottom edge.
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, -12));
}

// The A–V pair of 2^31 − 1 and A's advance of 2^31 − 1 would overflow the layout's sums: both
// lines are ignored, so A and V keep the font's own figures.
TEST_F(LabelBMFontTest, MetricsBeyondTheLimitAreIgnored)
{
    const std::string fnt =
        writeFont("kerning first=65 second=86 amount=2147483647\n"
                  "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=2147483647 page=0 chnl=15\n");
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("AVAV", fnt);
    ASSERT_TRUE(label);
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(10, 28));
    // Each AV pair is 14 wide, so the second V's centre is 14 further right than the first.
    EXPECT_EQ(glyph(*label, 3)->positionInPixels(), PointMake(10 + 14, 28));
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(28, 32));
}

// A font that cannot be used gives no label, says why, and is not cached: the next label of that
// name reads the file again.
TEST_F(LabelBMFontTest, RefusedFontsGiveNoLabelAndStayUncached)
{
    const std::string fnt = writeFont();
    // The cases are an empty file, 20 MiB of newlines over the size limit, and a font whose lines
    // are fine but has no page line.
    const std::pair<std::string, const char*> cases[] = {
        {"", "no page line"},
        {std::string(20 << 20, '\n'), "larger than 8388608 bytes"},
        {"common lineHeight=32 base=26 scaleW=48 scaleH=8 pages=1\nchar id=65 x=0 y=0 width=8 height=8 xoffset=0 "
         "yoffset=0 xadvance=8\n",
         "no page line"},
    };
    for (const auto& [text, reason] : cases) {
        // Each case rewrites the same font.fnt, which reaches the parser only because the previous
        // refusal was not cached.
        writeText("font.fnt", text);
        CaptureLog log;
        EXPECT_FALSE(LMLabelBMFont::labelWithString("A", fnt)) << reason;
        // One refusal gives exactly one log line, naming both the reason and the file.
        ASSERT_EQ(log.lines().size(), 1u) << reason;
        EXPECT_TRUE(log.contains(reason)) << log.lines()[0];
        EXPECT_TRUE(log.contains(fnt)) << log.lines()[0];
    }
    CaptureLog log;
    // A file that cannot be opened is refused too, with its own "cannot read" message.
    EXPECT_FALSE(LMLabelBMFont::labelWithString("A", directory_ + "/missing.fnt"));
    EXPECT_TRUE(log.contains("cannot read " + directory_ + "/missing.fnt"));

    // Restoring the good font makes the same name load, proving that no refused result was kept.
    writeFont();
    EXPECT_TRUE(LMLabelBMFont::labelWithString("A", fnt));
}

TEST_F(LabelBMFontTest, ConfigurationsAreCachedUntilTheDirectorPurges)
{
    const std::string fnt = writeFont();
    LMBMFontConfiguration* first = lmBMFontConfigurationLoad(fnt);
    // A second load of the same file returns the cached object rather than reparsing.
    EXPECT_EQ(lmBMFontConfigurationLoad(fnt), first);
    EXPECT_EQ(first->commonHeight(), 32u);
    EXPECT_EQ(first->atlasName(), directory_ + "/font.png");
    EXPECT_EQ(first->definition('V').rect, RectMake(8, 0, 8, 8));
    EXPECT_EQ(first->definition('Z').xAdvance, 0) << "absent characters stay zero";
    // Holding a reference keeps the old configuration alive, so the reload after the purge cannot
    // land at the same address and make the comparison pass by chance.
    LMRef<LMBMFontConfiguration> held(first);
    LMDirector::sharedDirector()->purgeCachedData();
    EXPECT_NE(lmBMFontConfigurationLoad(fnt), held.get());
    // sharedDirector created a director just for the purge; it is torn down here.
    LMDirector::purgeSharedDirector();
}

// One bad .fnt line and a piece of text its log line must contain.
struct BrokenLine {
    const char* line;
    const char* logged;
};

class FntLineTest : public ::testing::TestWithParam<BrokenLine> {};

// Each broken line is refused with a log line and changes nothing; the good lines around it stay.
TEST_P(FntLineTest, BrokenLinesAreRefusedWithALogLine)
{
    // The bad line sits between a valid common and page header and a valid A line, so the test
    // shows that parsing goes on after it.
    const std::string text = std::string("common lineHeight=16 base=1 scaleW=8 scaleH=8 pages=1\n"
                                         "page id=0 file=\"a.png\"\n") +
                             GetParam().line + "\nchar id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n";
    CaptureLog log;
    // The last argument acts as the largest texture side allowed: the refusal cases below reject
    // scaleW 128 and scaleH 65 against it.
    LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(text, "f/font.fnt", 64);
    ASSERT_TRUE(font);
    EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().line;
    EXPECT_EQ(font->definition('A').xAdvance, 7);
    // The bad B lines never add a definition, so B's advance stays zero.
    EXPECT_EQ(font->definition('B').xAdvance, 0);
    EXPECT_EQ(font->kerningCount(), 0u);
    // The refused common line of 65537 or −4 leaves the earlier height of 16 in place.
    EXPECT_EQ(font->commonHeight(), 16u);
}

// Ids below 0 or at 2048 fail the id check, magnitudes past 65536 are "beyond", missing fields and
// a number too long to read are "truncated", and a negative line height is "negative".
INSTANTIATE_TEST_SUITE_P(
    Lines, FntLineTest,
    ::testing::Values(BrokenLine{"char id=-66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "character id"},
                      BrokenLine{"char id=2048 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "character id"},
                      BrokenLine{"char id=66 x=0 y=0 width=8 height=8 xoffset=-65537 yoffset=0 xadvance=8", "beyond"},
                      BrokenLine{"char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=65537 xadvance=8", "beyond"},
                      BrokenLine{"char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=65537", "beyond"},
                      BrokenLine{"kerning first=65 second=66 amount=-65537", "beyond"},
                      BrokenLine{"common lineHeight=65537 base=1 scaleW=8 scaleH=8 pages=1", "beyond"},
                      BrokenLine{"char id=66 x=0 y=0 width=8", "truncated"},
                      BrokenLine{"char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=", "truncated"},
                      BrokenLine{"char id=66 x=99999999999 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8",
                                 "truncated"},
                      BrokenLine{"kerning first=65 second=66", "truncated"},
                      BrokenLine{"common lineHeight=-4 base=1 scaleW=8 scaleH=8 pages=1", "negative"},
                      BrokenLine{"common lineHeight=16 base=1", "truncated"}));

// A file of many broken lines logs the first few, cut short and with their control characters
// made harmless, then one line saying how many more there were.
TEST(FntLogTest, AFileOfBrokenLinesLogsAFewShortLines)
{
    std::string text = "page id=0 file=\"a.png\"\n";
    // 100 lines, each with a terminal escape sequence followed by 10000 characters.
    for (int i = 0; i < 100; ++i)
        text += "char id=66 \x1b[2J" + std::string(10000, 'x') + "\n";
    CaptureLog log;
    LMBMFontConfiguration::configurationWithContents(text, "f/font.fnt", 64);
    // A fixed number of faults is logged in full, then one summary line.
    ASSERT_EQ(log.lines().size(), kLMLoggedFileFaults + 1);
    for (const std::string& line : log.lines()) {
        EXPECT_LT(line.size(), 300u);
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
    }
    // 92 more means kLMLoggedFileFaults must be 8 out of the 100 bad lines.
    EXPECT_TRUE(log.contains("92 more faults"));
}

// Offsets, advances and kerning at the limit of ±65536 pixels are kept.
TEST(FntLineLimitTest, MetricsAtTheLimitAreKept)
{
    // 65536 is the largest magnitude accepted; the same fields at 65537 are refused above.
    LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(
        "common lineHeight=65536 base=1 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"a.png\"\n"
        "char id=66 x=0 y=0 width=8 height=8 xoffset=-65536 yoffset=65536 xadvance=65536\n"
        "kerning first=65 second=66 amount=-65536\n",
        "f/font.fnt", 64);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->commonHeight(), 65536u);
    EXPECT_EQ(font->definition('B').xOffset, -65536);
    EXPECT_EQ(font->definition('B').yOffset, 65536);
    EXPECT_EQ(font->definition('B').xAdvance, 65536);
    EXPECT_EQ(font->kerningAmount('A', 'B'), -65536);
}

struct InfoLine {
    std::string line;
    lmBMFontPadding padding;
    const char* logged; // null: nothing logged
};

class FntInfoTest : public ::testing::TestWithParam<InfoLine> {};

// A font the tools write, with this info line.
std::string fontWithInfoLine(const std::string& line)
{
    // An empty info line still leaves a blank first line, which the parser skips.
    return line + "\ncommon lineHeight=16 base=1 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"a.png\"\n";
}

// The padding is the piece after the tenth "=", split at "," into top, right, bottom, left.
TEST_P(FntInfoTest, ParseInfoArgumentsReadsThePadding)
{
    // The font loads with no padding, so the padding read below comes only from
    // parseInfoArguments.
    LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(
        fontWithInfoLine(""), "f/font.fnt", 64);
    ASSERT_TRUE(font);
    CaptureLog log;
    {
        // The inner block destroys the fault log before the captured log lines are checked.
        LMFileFaultLog faults("LabelBMFont");
        font->parseInfoArguments(GetParam().line, faults);
    }
    const lmBMFontPadding& padding = font->padding();
    const lmBMFontPadding& expected = GetParam().padding;
    EXPECT_EQ(padding.top, expected.top) << GetParam().line;
    EXPECT_EQ(padding.right, expected.right) << GetParam().line;
    EXPECT_EQ(padding.bottom, expected.bottom) << GetParam().line;
    EXPECT_EQ(padding.left, expected.left) << GetParam().line;
    if (GetParam().logged)
        EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().line;
    else
        EXPECT_TRUE(log.lines().empty()) << GetParam().line;
}

// Reading a font ignores its info line: the padding stays zero and nothing is logged, whatever
// the line holds (without "unicode=", the tenth field is the spacing).
TEST_P(FntInfoTest, ReadingAFontIgnoresItsInfoLine)
{
    CaptureLog log;
    LMRef<LMBMFontConfiguration> font =
        LMBMFontConfiguration::configurationWithContents(fontWithInfoLine(GetParam().line), "f/font.fnt", 64);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->padding().top, 0);
    EXPECT_EQ(font->padding().right, 0);
    EXPECT_EQ(font->padding().bottom, 0);
    EXPECT_EQ(font->padding().left, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>()) << GetParam().line;
}

// An info line as the font tools write it, up to its padding (the tenth field).
std::string infoLine(const std::string& padding)
{
    // Without the padding value this line holds nine fields, so the padding is always the tenth.
    return "info face=\"Test\" size=8 bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 aa=1 padding=" +
           padding;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FntInfoTest,
    ::testing::Values(InfoLine{infoLine("1,2,3,4 spacing=1,1"), {4, 1, 2, 3}, nullptr},
                      InfoLine{infoLine("-5,0,65536,7"), {7, -5, 0, 65536}, nullptr},
                      InfoLine{"info face=\"Test\" size=8", {}, nullptr},
                      InfoLine{infoLine("1,2 spacing=1,1"), {}, "truncated"},
                      InfoLine{infoLine("1,2,3,65537"), {}, "beyond"},
                      InfoLine{"info face=\"Arial\" size=32 bold=0 italic=0 charset=\"\" stretchH=100 smooth=1 aa=1 "
                               "padding=0,0,0,0 spacing=1,1",
                               {}, "truncated"}));

struct RefusedFont {
    std::string text;
    const char* reason;
};

class FntRefusalTest : public ::testing::TestWithParam<RefusedFont> {};

// A font the label cannot draw gives null with one line naming the file and the reason.
TEST_P(FntRefusalTest, UnusableFontsGiveNullAndSayWhy)
{
    CaptureLog log;
    // Refusal returns null, where a label would otherwise get a configuration.
    EXPECT_FALSE(LMBMFontConfiguration::configurationWithContents(GetParam().text, "f/font.fnt", 64));
    ASSERT_EQ(log.lines().size(), 1u) << GetParam().text;
    EXPECT_TRUE(log.contains("cannot use f/font.fnt")) << log.lines()[0];
    EXPECT_TRUE(log.contains(GetParam().reason)) << log.lines()[0];
}

// A page line that is fine, then a common line of these figures.
std::string pageThenCommon(const std::string& figures)
{
    // The page comes first so that only the common line's figures decide the refusal.
    return "page id=0 file=\"a.png\"\ncommon lineHeight=16 base=1 " + figures;
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FntRefusalTest,
    ::testing::Values(RefusedFont{pageThenCommon("scaleW=8 scaleH=8 pages=2"), "exactly one page"},
                      RefusedFont{pageThenCommon("scaleW=8 scaleH=8 pages=0"), "exactly one page"},
                      RefusedFont{pageThenCommon("scaleW=128 scaleH=8 pages=1"), "largest texture"},
                      RefusedFont{pageThenCommon("scaleW=8 scaleH=65 pages=1"), "largest texture"},
                      RefusedFont{"page id=1 file=\"a.png\"", "only page 0"},
                      RefusedFont{"page id=-1 file=\"a.png\"", "only page 0"},
                      RefusedFont{"page id=0 file=a.png", "names no image file"},
                      RefusedFont{"page id=0 file=\"\"", "names no image file"},
                      RefusedFont{"", "no page line"},
                      RefusedFont{"\n\n\nchars count=0", "no page line"}));

} // namespace
