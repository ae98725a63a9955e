#include "LabelTestSupport.h"

#include "content/labels/LMLabelBMFont.h"
#include "files/LMFileFaultLog.h"
#include "director/LMDirector.h"
#include "sprites/LMSprite.h"

namespace {

class LabelBMFontTest : public LabelFixture {
protected:
    void TearDown() override
    {
        LMLabelBMFont::purgeCachedData();
        LabelFixture::TearDown();
    }
    static LMSprite* glyph(LMLabelBMFont& label, int64_t index)
    {
        return static_cast<LMSprite*>(label.getChildByTag(index));
    }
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
    EXPECT_EQ(label->kerningAmountForFirst('V', 'A'), 0);
    // Centres: A at 0 + 4; V at advance 8, + 4, − 2. Line height 32, glyphs 8 high at the top.
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, 28));
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(10, 28));
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(14, 32));
}

TEST_F(LabelBMFontTest, NewlinesStartLowerLinesAtTheLeft)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("ab\nxy", writeFont());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(16, 64));
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, 60));
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(12, 60));
    EXPECT_EQ(glyph(*label, 2), nullptr) << "no sprite for the newline";
    EXPECT_EQ(glyph(*label, 3)->positionInPixels(), PointMake(4, 28));
    EXPECT_EQ(glyph(*label, 4)->positionInPixels(), PointMake(13, 28)) << "y's x offset of 1";

    label->setString("ab\n");
    EXPECT_EQ(label->contentSizeInPixels(), SizeMake(16, 32)) << "a trailing newline adds no line";
    label->setString("");
    EXPECT_EQ(label->contentSizeInPixels(), SizeZero);
    EXPECT_EQ(visibleGlyphs(*label), 0u);
}

TEST_F(LabelBMFontTest, ShrinkingHidesSpritesAndRegrowingReusesThem)
{
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("AVabx", writeFont());
    ASSERT_TRUE(label);
    LMSprite* fifth = glyph(*label, 4);
    label->setString("AVa");
    EXPECT_EQ(label->children()->count(), 5u);
    EXPECT_EQ(visibleGlyphs(*label), 3u);
    EXPECT_FALSE(fifth->visible());
    label->setString("AVaby");
    EXPECT_EQ(label->children()->count(), 5u);
    EXPECT_EQ(glyph(*label, 4), fifth);
    EXPECT_TRUE(fifth->visible());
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

    label->setOpacity(128);
    const lmColor4B corner = glyph(*label, 0)->quad().tl.colors;
    EXPECT_EQ(corner, (lmColor4B{128, 128, 128, 128})) << "premultiplied by the character sprite";
    label->setAnchorPoint(PointMake(0, 0));
    EXPECT_EQ(glyph(*label, 1)->positionInPixels(), PointMake(10, 28));
}

TEST_F(LabelBMFontTest, LineHeightMinusOffsetIsSigned)
{
    // B sits 40 pixels below the line's top in a 32-pixel line: 8 pixels below the label.
    const std::string fnt =
        writeFont("char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=40 xadvance=8 page=0 chnl=15\n");
    LMRef<LMLabelBMFont> label = LMLabelBMFont::labelWithString("B", fnt);
    ASSERT_TRUE(label);
    EXPECT_EQ(glyph(*label, 0)->positionInPixels(), PointMake(4, -12));
}

TEST_F(LabelBMFontTest, ConfigurationsAreCachedUntilTheDirectorPurges)
{
    const std::string fnt = writeFont();
    LMBMFontConfiguration* first = lmBMFontConfigurationLoad(fnt);
    EXPECT_EQ(lmBMFontConfigurationLoad(fnt), first);
    EXPECT_EQ(first->commonHeight(), 32u);
    EXPECT_EQ(first->atlasName(), directory_ + "/font.png");
    EXPECT_EQ(first->definition('V').rect, RectMake(8, 0, 8, 8));
    EXPECT_EQ(first->definition('Z').xAdvance, 0) << "absent characters stay zero";
    LMRef<LMBMFontConfiguration> held(first);
    LMDirector::sharedDirector()->purgeCachedData();
    EXPECT_NE(lmBMFontConfigurationLoad(fnt), held.get());
    LMDirector::purgeSharedDirector();
}

struct BrokenLine {
    const char* line;
    const char* logged;
};

class FntLineTest : public ::testing::TestWithParam<BrokenLine> {};

// Each broken line is refused with a log line and changes nothing; the good lines around it stay.
TEST_P(FntLineTest, BrokenLinesAreRefusedWithALogLine)
{
    const std::string text = std::string("common lineHeight=16 base=1 scaleW=8 scaleH=8 pages=1\n") + GetParam().line +
                             "\nchar id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n";
    CaptureLog log;
    LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(text, "f/font.fnt", 64);
    EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().line;
    EXPECT_EQ(font->definition('A').xAdvance, 7);
    EXPECT_EQ(font->definition('B').xAdvance, 0);
    EXPECT_EQ(font->kerningCount(), 0u);
    EXPECT_EQ(font->commonHeight(), 16u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FntLineTest,
    ::testing::Values(BrokenLine{"char id=-66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8", "negative"},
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
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "char id=66 \x1b[2J" + std::string(10000, 'x') + "\n";
    CaptureLog log;
    LMBMFontConfiguration::configurationWithContents(text, "f/font.fnt", 64);
    ASSERT_EQ(log.lines().size(), kLMLoggedFileFaults + 1);
    for (const std::string& line : log.lines()) {
        EXPECT_LT(line.size(), 300u);
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
    }
    EXPECT_TRUE(log.contains("92 more faults"));
}

TEST(FntAssertionTest, UnsupportedFontsFailTheirAssertions)
{
    const auto parse = [](const std::string& text) {
        return LMBMFontConfiguration::configurationWithContents(text, "font.fnt", 64);
    };
    EXPECT_LM_ASSERT(parse("common lineHeight=16 base=1 scaleW=8 scaleH=8 pages=2"),
                     "LMBitfontAtlas: only supports 1 page");
    EXPECT_LM_ASSERT(parse("common lineHeight=16 base=1 scaleW=128 scaleH=8 pages=1"),
                     "LMLabelBMFont: page can't be larger than supported");
    EXPECT_LM_ASSERT(parse("page id=1 file=\"a.png\""), "XXX: LabelBMFont only supports 1 page");
    EXPECT_LM_ASSERT(parse("page id=0 file=a.png"), "LabelBMFont file could not be found");
    EXPECT_LM_ASSERT(parse("char id=2048 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8"),
                     "BitmpaFontAtlas: CharID bigger than supported");
}

} // namespace
