/*
 * Exercises the shared sprite-frame cache, sprite frames, sprites and the animate action against
 * the GL setup that GLTestFixture provides. Tests build textures in one of two ways: from a zeroed
 * in-memory pixel block, or from PNG and property-list files written into a per-fixture temporary
 * folder. They feed these to the cache and check the frames it hands back. The sprite-frame cache,
 * animation cache, texture cache and content scale are process-wide, so the tests rely on TearDown
 * resetting them. CaptureLog collects the cache's log lines so tests can check what a refused
 * sheet reports.
 */
#include "sprites/LMAnimation.h"
#include "sprites/LMAnimationCache.h"
#include "sprites/LMSprite.h"
#include "sprites/LMSpriteFrame.h"
#include "sprites/LMSpriteFrameCache.h"

#include "actions/LMAnimate.h"
#include "files/LMFileFaultLog.h"
#include "files/lmContentScale.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "GLTestFixture.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/PropertyList.h"
#include "foundation/PropertyValue.h"
#include "image/Image.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Dict = PropertyValue::Dictionary;

class SpriteFrameTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
    }

    void TearDown() override
    {
        // The content scale is global, and one test sets it to 2; left there, it would double
        // every pixel size in later tests. Purging the three shared caches keeps frames,
        // animations and textures named in one test from being found by the next.
        lmContentScaleFactor = 1;
        LMSpriteFrameCache::purgeSharedSpriteFrameCache();
        LMAnimationCache::purgeSharedAnimationCache();
        LMTextureCache::purgeSharedTextureCache();
        GLTestFixture::TearDown();
    }

    // Sheets and the PNGs named after them land in the same folder, which the lookup of a sheet's
    // picture by the sheet's own name relies on.
    std::string path(const std::string& name) const { return folder_.file(name); }

    // A 64 x 32 opaque picture.
    std::string writePNG(const std::string& name) const
    {
        // Every byte is 255, and with kImageAlphaNoneSkipLast the fourth byte of each pixel is
        // padding, so the picture is opaque white. Its 64 by 32 size tells it apart from the 64 by
        // 64 in-memory textures.
        std::vector<uint8_t> pixels(64 * 32 * 4, 255);
        LMRef<Image> image = Image::imageWithPixels(64, 32, 8, 32, 64 * 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                    std::move(pixels));
        EXPECT_TRUE(image->writePNGToFile(path(name)));
        return path(name);
    }

    std::string writeSheet(const std::string& name, const PropertyValue& sheet) const
    {
        EXPECT_TRUE(writePropertyListFile(sheet, path(name)));
        return path(name);
    }

    static LMSpriteFrameCache* cache() { return LMSpriteFrameCache::sharedSpriteFrameCache(); }

    // A fresh 64 x 64 texture.
    static LMRef<LMTexture2D> texture()
    {
        // Each call makes a new texture from the same zeroed pixels, so a test needing two
        // distinct textures calls it twice; these never enter the texture cache.
        return LMTexture2D::textureWithData(kPixels, kLMPixelFormatRGBA8888, 64, 64, SizeMake(64, 64));
    }

    static const uint8_t kPixels[64 * 64 * 4];
    TempFolder folder_;
};

// Static storage with an empty initializer: all bytes are zero.
const uint8_t SpriteFrameTest::kPixels[64 * 64 * 4] = {};

// Puts one frame dictionary under its name in a sheet. A negative format leaves out the metadata
// entry altogether, which is how a test gets a sheet with no format at all.
PropertyValue sheetOf(int format, Dict frame, const std::string& name = "a.png")
{
    Dict sheet{{"frames", Dict{{name, std::move(frame)}}}};
    if (format >= 0)
        sheet["metadata"] = Dict{{"format", format}};
    return sheet;
}

// One expected reading of a sheet: the pixel rectangle, rotation flag, offset and untrimmed size
// the cache should build for the frame named "a.png".
struct FormatCase {
    const char* label;
    PropertyValue sheet;
    Rect rectInPixels;
    bool rotated;
    Point offset;
    Size original;
};

TEST_F(SpriteFrameTest, EveryFormatGivesRectOffsetRotationAndUntrimmedSize)
{
    // Format 0 turns negative original sizes positive, so -40 and -30 become 40 by 30. Format 1
    // reads brace strings and ignores "rotated". Format 3 takes only the origin of textureRect,
    // (20,30), with spriteSize 5 by 7, so the 99s never show. A brace string that does not parse,
    // or a size given as a plain number, leaves that field zero.
    const std::vector<FormatCase> cases{
        {"format 0 without metadata, negative original sizes",
         sheetOf(-1, Dict{{"x", 1.0}, {"y", 2.0}, {"width", 10.0}, {"height", 20.0}, {"offsetX", 1.5},
                          {"offsetY", -2.0}, {"originalWidth", -40}, {"originalHeight", -30}}),
         RectMake(1, 2, 10, 20), false, PointMake(1.5, -2), SizeMake(40, 30)},
        {"format 1 ignores rotated",
         sheetOf(1, Dict{{"frame", "{{4,6},{8,10}}"}, {"offset", "{1,-1}"}, {"sourceSize", "{12,14}"},
                         {"rotated", true}}),
         RectMake(4, 6, 8, 10), false, PointMake(1, -1), SizeMake(12, 14)},
        {"format 2 rotated keeps the rectangle as written",
         sheetOf(2, Dict{{"frame", "{{4, 6}, {8, 10}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,10}"},
                         {"rotated", true}}),
         RectMake(4, 6, 8, 10), true, PointZero, SizeMake(8, 10)},
        {"format 3 takes the origin of textureRect and the spriteSize",
         sheetOf(3, Dict{{"spriteSize", "{5,7}"}, {"spriteOffset", "{2,3}"}, {"spriteSourceSize", "{9,11}"},
                         {"textureRect", "{{20,30},{99,99}}"}, {"textureRotated", true}}),
         RectMake(20, 30, 5, 7), true, PointMake(2, 3), SizeMake(9, 11)},
        {"malformed brace strings read as zero",
         sheetOf(1, Dict{{"frame", "{{4,6},{8}}"}, {"offset", "nonsense"}, {"sourceSize", 12}}), RectZero, false,
         PointZero, SizeZero},
    };
    LMRef<LMTexture2D> tex = texture();
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case names its frame "a.png", so the previous case's frame must go before the next
        // sheet is added.
        cache()->removeSpriteFrames();
        EXPECT_TRUE(cache()->addSpriteFramesWithDictionary(c.sheet, tex.get()));
        LMSpriteFrame* frame = cache()->spriteFrameByName("a.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->rectInPixels(), c.rectInPixels);
        EXPECT_EQ(frame->rotated(), c.rotated);
        EXPECT_EQ(frame->offsetInPixels(), c.offset);
        EXPECT_EQ(frame->originalSizeInPixels(), c.original);
        // The frame takes the texture passed in, since these sheets name no picture.
        EXPECT_EQ(frame->texture(), tex.get());
    }
}

TEST_F(SpriteFrameTest, SheetFileLoadsItsTextureByNameOrFromMetadata)
{
    // This sheet has no metadata, so the cache looks for a picture named after the list,
    // plain.png. The 64 by 32 size shows that file was the one loaded.
    writePNG("plain.png");
    const std::string plain = writeSheet(
        "plain.plist", sheetOf(-1, Dict{{"x", 0.0}, {"y", 0.0}, {"width", 8.0}, {"height", 8.0}}, "p"));
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(plain));
    ASSERT_NE(cache()->spriteFrameByName("p"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("p")->texture()->contentSizeInPixels(), SizeMake(64, 32));

    writePNG("atlas.png");
    PropertyValue named = sheetOf(1, Dict{{"frame", "{{0,0},{2,2}}"}}, "n");
    (*named.dictionary())["metadata"] = Dict{{"format", 1}, {"textureFileName", "atlas.png"}};
    // Here the metadata names atlas.png, and the texture cache keys the loaded picture by its full
    // path in the folder.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(writeSheet("other.plist", named)));
    ASSERT_NE(cache()->spriteFrameByName("n"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("n")->texture(),
              LMTextureCache::sharedTextureCache()->textureForKey(path("atlas.png")).get());

    // No picture next to the list: nothing is added.
    const std::string lonely = writeSheet("lonely.plist", sheetOf(1, Dict{{"frame", "{{0,0},{2,2}}"}}, "l"));
    // lonely.png was never written, so this sheet is refused and the log names the picture it
    // looked for.
    CaptureLog log;
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(lonely));
    EXPECT_EQ(cache()->spriteFrameByName("l"), nullptr);
    EXPECT_TRUE(log.contains("lonely.png"));
    // The name comes from the list: it cannot begin a log line of its own.
    PropertyValue forged = sheetOf(1, Dict{{"frame", "{{0,0},{2,2}}"}}, "f");
    (*forged.dictionary())["metadata"] = Dict{{"format", 1}, {"textureFileName", "a\nLumara: forged.png"}};
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(writeSheet("forged.plist", forged)));
    // The newline inside the name comes out as a space, so the text after it stays on the same
    // line as the real message.
    EXPECT_TRUE(log.contains("a Lumara: forged.png"));

    // Removing by file drops only the frames that list added; "n" came from other.plist and stays.
    cache()->removeSpriteFramesFromFile(plain);
    EXPECT_EQ(cache()->spriteFrameByName("p"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("n"), nullptr);
}

TEST_F(SpriteFrameTest, BrokenListsAddNothingAndSayWhy)
{
    LMRef<LMTexture2D> tex = texture();
    // The XML stops after the key, so the list cannot be parsed.
    std::ofstream(path("garbage.plist")) << "<plist><dict><key>frames</key>";
    const std::string noFrames = writeSheet("noframes.plist", Dict{{"frames", "x"}});
    PropertyValue partly = sheetOf(2, Dict{{"frame", "{{0,0},{2,2}}"}}, "good");
    (*(*partly.dictionary())["frames"].dictionary())["bad"] = PropertyValue(7);
    const std::string mixed = writeSheet("mixed.plist", partly);

    CaptureLog log;
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(path("missing.plist"), tex.get()));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(path("garbage.plist"), tex.get()));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(noFrames, tex.get()));
    // The three refusals write three log lines in all: a file that does not exist, a truncated
    // list, and a "frames" entry that is a string.
    EXPECT_EQ(log.lines().size(), 3u);
    // A sheet with one bad frame still returns false. The good frame is added and only the bad one
    // is skipped, with its name quoted in the log.
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(mixed, tex.get()));
    EXPECT_TRUE(log.contains("\"bad\""));
    EXPECT_NE(cache()->spriteFrameByName("good"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("bad"), nullptr);

    // An empty texture file name is a failed assertion, not a logged refusal.
    EXPECT_LM_ASSERT(cache()->addSpriteFramesWithFile(mixed, std::string()), "Invalid texture file name");
}

// A format the cache does not know refuses the whole sheet, read as an integer whatever its type.
TEST_F(SpriteFrameTest, SheetsOfUnknownFormatsAddNoFramesAndSayWhy)
{
    LMRef<LMTexture2D> tex = texture();
    // The format is read as an integer whatever its type: 4.5 becomes 4 and the string "7" becomes
    // 7, while 1 shifted left by 40 is printed in full as 1099511627776. The trailing comma in
    // each expected text keeps a longer number, or 4.5 itself, from matching.
    const std::vector<std::pair<PropertyValue, const char*>> formats{
        {PropertyValue(4), "format 4,"},
        {PropertyValue(-1), "format -1,"},
        {PropertyValue(int64_t{1} << 40), "format 1099511627776,"},
        {PropertyValue(4.5), "format 4,"},
        {PropertyValue("7"), "format 7,"},
    };
    for (const auto& [format, logged] : formats) {
        const Dict frame{{"frame", "{{0,0},{2,2}}"}};
        const std::string sheet =
            writeSheet("sheet.plist", Dict{{"frames", Dict{{"f", frame}}}, {"metadata", Dict{{"format", format}}}});
        CaptureLog log;
        EXPECT_FALSE(cache()->addSpriteFramesWithFile(sheet, tex.get())) << logged;
        EXPECT_EQ(cache()->spriteFrameByName("f"), nullptr) << logged;
        // Each refused sheet writes exactly one line, carrying both the format read and the
        // sheet's path.
        ASSERT_EQ(log.lines().size(), 1u) << logged;
        EXPECT_TRUE(log.contains(logged)) << log.lines()[0];
        EXPECT_TRUE(log.contains(sheet)) << log.lines()[0];
    }
}

// A list of many broken frames logs the first few, then how many more there were.
TEST_F(SpriteFrameTest, ManyBrokenFramesLogAFewLines)
{
    LMRef<LMTexture2D> tex = texture();
    PropertyValue sheet = sheetOf(2, Dict{{"frame", "{{0,0},{2,2}}"}}, "good");
    // One hundred broken entries sit beside one good frame.
    for (int i = 0; i < 100; ++i)
        (*(*sheet.dictionary())["frames"].dictionary())["bad" + std::to_string(i)] = PropertyValue(7);
    CaptureLog log;
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(writeSheet("many.plist", sheet), tex.get()));
    // The log holds one line for each of the first kLMLoggedFileFaults faults plus one summary
    // line. With 100 faults, a summary of 92 more means eight were logged in full.
    EXPECT_EQ(log.lines().size(), kLMLoggedFileFaults + 1);
    EXPECT_TRUE(log.contains("92 more faults"));
    EXPECT_NE(cache()->spriteFrameByName("good"), nullptr);
}

TEST_F(SpriteFrameTest, AliasesFindTheFrameUntilItIsRemovedThroughOne)
{
    LMRef<LMTexture2D> tex = texture();
    // The aliases array gives two more names for the same frame object.
    PropertyValue aliases = PropertyValue::Array{"run", "walk"};
    cache()->addSpriteFramesWithDictionary(sheetOf(3, Dict{{"textureRect", "{{0,0},{4,4}}"}, {"aliases", aliases}},
                                                   "hero.png"),
                                           tex.get());
    LMSpriteFrame* hero = cache()->spriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("run"), hero);
    EXPECT_EQ(cache()->spriteFrameByName("walk"), hero);

    // Removing through one alias drops the frame under its own name and every other alias too,
    // leaving the cache empty, as its description reports.
    cache()->removeSpriteFrameByName("run");
    EXPECT_EQ(cache()->spriteFrameByName("hero.png"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("walk"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("run"), nullptr);
    EXPECT_NE(cache()->description().find("num of sprite frames =  0>"), std::string::npos);
}

TEST_F(SpriteFrameTest, RemovalKeepsFramesSomeoneElseHolds)
{
    LMRef<LMTexture2D> tex = texture();
    LMRef<LMTexture2D> other = texture();
    // Three frames share tex and a fourth uses other. Each is handed straight to the cache, with
    // no reference kept here except where a later line takes one.
    for (const char* name : {"free", "sprite", "anim"})
        cache()->addSpriteFrame(LMSpriteFrame::frameWithTexture(tex.get(), RectMake(0, 0, 8, 8)).get(), name);
    cache()->addSpriteFrame(LMSpriteFrame::frameWithTexture(other.get(), RectMake(0, 0, 8, 8)).get(), "other");
    // The sprite is built from the frame named "sprite", yet that frame is still removed below as
    // unused.
    LMRef<LMSprite> sprite = LMSprite::spriteWithSpriteFrameName("sprite");
    // The animation holds the "anim" frame, which keeps that frame through
    // removeUnusedSpriteFrames.
    LMRef<LMAnimation> animation =
        LMAnimation::animationWithFrames({LMRef<LMSpriteFrame>(cache()->spriteFrameByName("anim"))}, 0.1f);
    LMRef<LMSpriteFrame> held(cache()->spriteFrameByName("other"));

    // The sprite copies what it shows; only holding the frame keeps it.
    held = nullptr;
    // Unused means held by nothing but the cache. "free", "sprite" and "other" (once held is
    // cleared) go, while "anim" stays.
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("free"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("sprite"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("other"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("anim"), nullptr);

    cache()->addSpriteFrame(LMSpriteFrame::frameWithTexture(other.get(), RectMake(0, 0, 8, 8)).get(), "other");
    // Removing by texture ignores other holders: "anim" goes although the animation still holds
    // it, while "other", on the second texture, stays.
    cache()->removeSpriteFramesFromTexture(tex.get());
    EXPECT_EQ(cache()->spriteFrameByName("anim"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("other"), nullptr);
}

TEST_F(SpriteFrameTest, PointsAndPixelsFollowTheContentScale)
{
    // With a content scale of 2, a rectangle given in points is stored doubled in pixels, so 10 by
    // 10 becomes 20 by 20. Setting 8 by 8 pixels at (4,4) reads back as 4 by 4 points at (2,2).
    lmContentScaleFactor = 2;
    LMRef<LMTexture2D> tex = texture();
    LMRef<LMSpriteFrame> frame = LMSpriteFrame::frameWithTexture(tex.get(), RectMake(0, 0, 10, 10));
    EXPECT_EQ(frame->rectInPixels(), RectMake(0, 0, 20, 20));
    EXPECT_EQ(frame->originalSizeInPixels(), SizeMake(20, 20));
    frame->setRectInPixels(RectMake(4, 4, 8, 8));
    EXPECT_EQ(frame->rect(), RectMake(2, 2, 4, 4));

    // copy makes a separate frame object with the same pixel rectangle and texture.
    LMRef<LMSpriteFrame> copy = frame->copy();
    EXPECT_NE(copy.get(), frame.get());
    EXPECT_EQ(copy->rectInPixels(), frame->rectInPixels());
    EXPECT_EQ(copy->texture(), tex.get());
}

TEST_F(SpriteFrameTest, DisplayFrameRewritesTheQuadAndCanBeReadBack)
{
    LMRef<LMTexture2D> first = texture();
    LMRef<LMTexture2D> second = texture();
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(first.get());
    // A 16 by 32 slice starting at x 16 of a 64 by 64 texture, trimmed from a 20 by 40 original
    // and shifted by (2,-3).
    LMRef<LMSpriteFrame> trimmed = LMSpriteFrame::frameWithTexture(second.get(), RectMake(16, 0, 16, 32), false,
                                                                   PointMake(2, -3), SizeMake(20, 40));
    EXPECT_FALSE(sprite->isFrameDisplayed(trimmed.get()));

    // Showing the frame switches the sprite to the frame's texture and sets its content size to
    // the untrimmed 20 by 40.
    sprite->setDisplayFrame(trimmed.get());
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed.get()));
    EXPECT_EQ(sprite->texture(), second.get());
    EXPECT_EQ(sprite->contentSizeInPixels(), SizeMake(20, 40));
    const lmV3F_C4B_T2F_Quad quad = sprite->quad();
    // The quad's corner is the offset plus half the trimmed margin: x = 2 + (20 - 16) / 2 = 4 and
    // y = -3 + (40 - 32) / 2 = 1. Its top-right adds the 16 by 32 rectangle, giving (20, 33).
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 4);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 1);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 20);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 33);
    // Texture coordinates divide the rectangle by the 64-pixel texture. u runs from 16/64 = 0.25
    // to 32/64 = 0.5, and v runs from 0 at the top to 32/64 = 0.5 at the bottom.
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0);
    EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(quad.br.texCoords.v, 0.5f);

    // The frame read back is compared with the shown one field by field, not by pointer.
    LMRef<LMSpriteFrame> shown = lmDynamicCast<LMSpriteFrame>(sprite->displayedFrame());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rectInPixels(), trimmed->rectInPixels());
    EXPECT_EQ(shown->offsetInPixels(), trimmed->offsetInPixels());
    EXPECT_EQ(shown->originalSizeInPixels(), trimmed->originalSizeInPixels());
    EXPECT_EQ(shown->texture(), second.get());
}

TEST_F(SpriteFrameTest, SpritesFromFramesAndAnimationsRefuseWhatIsMissing)
{
    LMRef<LMTexture2D> tex = texture();
    LMRef<LMAnimation> animation = LMAnimation::animation();
    // Two frames side by side: index 1 below is the second, at x 8, and index 2 is past the end.
    animation->addFrameWithTexture(tex.get(), RectMake(0, 0, 8, 8));
    animation->addFrameWithTexture(tex.get(), RectMake(8, 0, 8, 8));
    LMAnimationCache::sharedAnimationCache()->addAnimation(animation.get(), "walk");
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(tex.get());

    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->textureRect(), RectMake(8, 0, 8, 8));

    // Each misuse asserts with its own message: an empty animation name, a name not in the
    // animation cache, a frame index past the end, an unknown frame name and a null frame.
    EXPECT_LM_ASSERT(sprite->setDisplayFrameWithAnimationName("", 0),
                     "LMSprite#setDisplayFrameWithAnimationName. animationName must not be nil");
    EXPECT_LM_ASSERT(sprite->setDisplayFrameWithAnimationName("run", 0),
                     "LMSprite#setDisplayFrameWithAnimationName: Frame not found");
    EXPECT_LM_ASSERT(sprite->setDisplayFrameWithAnimationName("walk", 2), "LMSprite#setDisplayFrame. Invalid frame");
    EXPECT_LM_ASSERT(LMSprite::spriteWithSpriteFrameName("nothing"), "Invalid spriteFrameName: nothing");
    EXPECT_LM_ASSERT(LMSprite::spriteWithSpriteFrame(nullptr), "Invalid spriteFrame for sprite");

    LMAnimationCache::sharedAnimationCache()->removeAnimationByName("walk");
    EXPECT_EQ(LMAnimationCache::sharedAnimationCache()->animationByName("walk"), nullptr);
}

TEST_F(SpriteFrameTest, AnimateStepsARealSpriteAndRestoresItsFrame)
{
    LMRef<LMTexture2D> tex = texture();
    // The sprite starts on a rectangle that none of the animation frames use, so restoring it is
    // visible.
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(tex.get(), RectMake(0, 32, 16, 16));
    LMRef<LMAnimation> animation = LMAnimation::animation();
    for (int i = 0; i < 4; ++i)
        animation->addFrameWithTexture(tex.get(), RectMake(16 * i, 0, 16, 16));
    // Four frames at 0.25 seconds each make a one-second action.
    animation->setDelay(0.25f);

    LMRef<LMAnimate> animate = LMAnimate::actionWithAnimation(animation.get());
    EXPECT_FLOAT_EQ(animate->duration(), 1);
    animate->startWithTarget(sprite.get());
    // Update takes a fraction of the duration. Of four frames, 0.6 gives 2.4, so the third frame,
    // at x 32, is shown.
    animate->update(0.6f);
    EXPECT_EQ(sprite->textureRect(), RectMake(32, 0, 16, 16));
    // Stopping puts back the rectangle the sprite had before the action started.
    animate->stop();
    EXPECT_EQ(sprite->textureRect(), RectMake(0, 32, 16, 16));

    // Backwards: copies of the frames, last first.
    LMRef<LMFiniteTimeAction> back = animate->reverse();
    back->startWithTarget(sprite.get());
    // At time 0 the reversed action shows its first frame, which is the original last one, at x
    // 48.
    back->update(0);
    EXPECT_EQ(sprite->textureRect(), RectMake(48, 0, 16, 16));
}

} // namespace
