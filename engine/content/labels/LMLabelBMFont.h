#pragma once
// A string drawn with a bitmap font: every character is a sprite of this batch node cut from
// the font image, placed with the font's offsets, advances and kerning pairs. Character sprites
// are kept by index (their tag) and reused when the string changes; those past the string's end
// stay hidden.

#include "content/labels/LMBMFontConfiguration.h"
#include "sprites/LMSpriteBatchNode.h"
#include "support/LMProtocols.h"

#include <string>

class LMLabelBMFont : public LMSpriteBatchNode, public LMLabelProtocol, public LMRGBAProtocol {
public:
    // The configuration comes from the shared cache; a font or font image that cannot be used
    // gives null (the reason logged).
    static LMRef<LMLabelBMFont> labelWithString(const std::string& text, const std::string& fntFile);
    virtual bool initWithString(const std::string& text, const std::string& fntFile);

    // Empties the shared configuration cache.
    static void purgeCachedData() { lmBMFontConfigurationPurge(); }

    // UTF-8; characters are indexed as UTF-16 codes, each below 2048.
    std::string string() const override { return string_; }
    void setString(const std::string& text) override;
    void setCString(const char* text) override { setString(text); }

    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // Lays the characters out again for a new anchor.
    void setAnchorPoint(Point anchor) override;

    int32_t kerningAmountForFirst(uint32_t first, uint32_t second) const
    {
        return configuration_->kerningAmount(first, second);
    }
    // Places (and makes or reuses) one sprite per character; sizes the label in pixels.
    void createFontChars();

    LMBMFontConfiguration* configuration() const { return configuration_.get(); }

protected:
    LMLabelBMFont() = default;

private:
    void hideCharacters();
    template <class Apply>
    void forEachCharacter(Apply apply);

    std::string string_;
    std::u16string codes_;
    LMRef<LMBMFontConfiguration> configuration_;
    GLubyte opacity_ = 255;
    lmColor3B color_{255, 255, 255};
    bool opacityModifyRGB_ = false;
};
