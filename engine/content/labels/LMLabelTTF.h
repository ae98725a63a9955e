#pragma once
// A sprite whose texture is the whole string rendered with a system font (A8, white glyphs).
// Every new string replaces the texture.

#include "sprites/LMSprite.h"
#include "support/LMProtocols.h"

#include <cstdint>
#include <string>

class LMLabelTTF : public LMSprite, public LMLabelProtocol {
public:
    // Sizes in points; zero dimensions size the texture to the string. A font that no renderer
    // knows gives a label without texture and an empty rectangle.
    static LMRef<LMLabelTTF> labelWithString(const std::string& text, Size dimensions, int64_t alignment,
                                             int64_t lineBreakMode, const std::string& fontName, double fontSize);
    // Word-wrapped.
    static LMRef<LMLabelTTF> labelWithString(const std::string& text, Size dimensions, int64_t alignment,
                                             const std::string& fontName, double fontSize);
    static LMRef<LMLabelTTF> labelWithString(const std::string& text, const std::string& fontName,
                                             double fontSize);
    // Not supported: a label needs its string and font.
    bool init() override;
    virtual bool initWithString(const std::string& text, Size dimensions, int64_t alignment, int64_t lineBreakMode,
                                const std::string& fontName, double fontSize);
    virtual bool initWithString(const std::string& text, const std::string& fontName, double fontSize);

    std::string string() const override { return string_; }
    void setString(const std::string& text) override;
    void setCString(const char* text) override { setString(text); }

    const std::string& fontName() const { return fontName_; }
    // In pixels.
    double fontSize() const { return fontSize_; }

    std::string description() const override;

protected:
    LMLabelTTF() = default;

private:
    // In pixels; zero: the texture fits the string.
    Size dimensions_;
    int64_t alignment_ = 0;
    std::string fontName_;
    double fontSize_ = 0;
    int64_t lineBreakMode_ = 0;
    std::string string_;
};
