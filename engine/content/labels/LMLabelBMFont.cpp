/*
 * Lays out bitmap-font labels. setString converts the UTF-8 text to UTF-16 codes and hides every
 * existing character sprite. createFontChars then reuses or creates one sprite per code, found by
 * its index as tag, and places it from the font configuration's offsets, advances and kerning.
 * Colour, opacity and the opacity-modifies-RGB flag are stored on the label and pushed to each
 * child sprite. A changed anchor lays the characters out again.
 */
#include "content/labels/LMLabelBMFont.h"

#include "sprites/LMSprite.h"
#include "support/lmUTF16.h"

#include "Log.h"

#include <algorithm>

namespace {

// Stands for "no previous character" in the first kerning lookup of a layout, and is never a real
// character code.
constexpr char16_t kNoPrevious = 0xFFFF;

// Lines are counted over all characters but the last, so a trailing newline adds none.
int64_t lineCount(const std::u16string& codes)
{
    // Needs at least one code, because end() - 1 is used. createFontChars returns early on an
    // empty string. "ab\ncd" counts 2 lines; "ab\n" counts 1.
    return 1 + std::count(codes.begin(), codes.end() - 1, u'\n');
}

} // namespace

LMRef<LMLabelBMFont> LMLabelBMFont::labelWithString(const std::string& text, const std::string& fntFile)
{
    return lmInit(new LMLabelBMFont, [&](LMLabelBMFont& label) { return label.initWithString(text, fntFile); });
}

bool LMLabelBMFont::initWithString(const std::string& text, const std::string& fntFile)
{
    // A font that cannot be used, or its image, has logged why.
    configuration_ = LMRef<LMBMFontConfiguration>(lmBMFontConfigurationLoad(fntFile));
    if (!configuration_ || !initWithFile(configuration_->atlasName(), text.size()))
        return false;
    opacity_ = 255;
    color_ = lmWHITE;
    setContentSizeInPixels(SizeZero);
    // Takes the opacity-modifies-RGB setting from whether the font image is premultiplied.
    opacityModifyRGB_ = texture()->hasPremultipliedAlpha();
    // Runs while codes_ is still empty, so any layout it triggers only zeroes the size before
    // setString fills the label.
    setAnchorPoint(PointMake(0.5, 0.5));
    setString(text);
    return true;
}

template <class Apply>
void LMLabelBMFont::forEachCharacter(Apply apply)
{
    // A label with no character sprites yet has no children list.
    if (!children())
        return;
    for (LMObject* child : *children())
        apply(*static_cast<LMSprite*>(child));
}

void LMLabelBMFont::hideCharacters()
{
    forEachCharacter([](LMSprite& sprite) { sprite.setVisible(false); });
}

void LMLabelBMFont::setString(const std::string& text)
{
    string_ = text;
    codes_ = lmUTF16FromUTF8(text);
    // Hiding every sprite first leaves those past the new string's end invisible. The loop below
    // shows each one it reuses.
    hideCharacters();
    createFontChars();
}

void LMLabelBMFont::createFontChars()
{
    if (codes_.empty()) {
        setContentSizeInPixels(SizeZero);
        return;
    }
    const auto lineHeight = static_cast<int64_t>(configuration_->commonHeight());
    const int64_t lines = lineCount(codes_);
    int64_t nextX = 0;
    // Starts at the top line and moves down by lineHeight per newline: 2 lines of height 20 put
    // line one at y 20 and line two at 0.
    int64_t nextY = lineHeight * lines - lineHeight;
    int64_t longestLine = 0;
    char16_t previous = kNoPrevious;
    for (size_t i = 0; i < codes_.size(); ++i) {
        const char16_t c = codes_[i];
        LMAssert(c < kLMBMFontMaxChars, "LabelBMFont: character outside bounds");
        // A newline makes no sprite, but its index is still used up. Tags therefore always equal
        // positions in codes_.
        if (c == u'\n') {
            nextX = 0;
            nextY -= lineHeight;
            continue;
        }
        const int32_t kerning = kerningAmountForFirst(previous, c);
        const lmBMFontDef& d = configuration_->definition(c);
        const auto tag = static_cast<int64_t>(i);
        auto* sprite = static_cast<LMSprite*>(getChildByTag(tag));
        if (sprite) {
            sprite->setTextureRectInPixels(d.rect, false, d.rect.size);
            sprite->setVisible(true);
            // Resets a reused sprite to full opacity; the label's own opacity is applied again
            // further down.
            sprite->setOpacity(255);
        } else {
            LMRef<LMSprite> made = LMSprite::spriteWithBatchNodeRectInPixels(this, d.rect);
            addChild(made.get(), 0, tag);
            sprite = made.get();
        }
        // Gives the sprite's centre x: pen position plus the glyph's offset, half its width and
        // the kerning. Pen 10, offset 1, width 8 and kerning −2 give 13.
        const float x = static_cast<float>(nextX + d.xOffset) + static_cast<float>(d.rect.size.width / 2) + kerning;
        // Gives the centre y: the line's top minus the glyph's y offset, minus half its height.
        const float y = static_cast<float>(nextY + (lineHeight - d.yOffset)) - static_cast<float>(d.rect.size.height / 2);
        sprite->setPositionInPixels(PointMake(x, y));
        nextX += kerning + d.xAdvance;
        previous = c;
        sprite->setOpacityModifyRGB(opacityModifyRGB_);
        sprite->setColor(color_);
        if (opacity_ != 255)
            sprite->setOpacity(opacity_);
        // Measured after the advance, so the widest line's full advance sets the width.
        longestLine = std::max(longestLine, nextX);
    }
    // The height is every line, including the empty last line a trailing newline would otherwise
    // add.
    setContentSizeInPixels(SizeMake(static_cast<double>(longestLine), static_cast<double>(lineHeight * lines)));
}

void LMLabelBMFont::setColor(lmColor3B color)
{
    color_ = color;
    forEachCharacter([&](LMSprite& sprite) { sprite.setColor(color); });
}

void LMLabelBMFont::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    forEachCharacter([&](LMSprite& sprite) { sprite.setOpacity(opacity); });
}

void LMLabelBMFont::setOpacityModifyRGB(bool modify)
{
    opacityModifyRGB_ = modify;
    forEachCharacter([&](LMSprite& sprite) { sprite.setOpacityModifyRGB(modify); });
}

void LMLabelBMFont::setAnchorPoint(Point anchor)
{
    // An unchanged anchor returns early, so no layout pass is spent on it.
    if (anchor == anchorPoint())
        return;
    LMSpriteBatchNode::setAnchorPoint(anchor);
    createFontChars();
}
