#pragma once
// A view that shows read-only text in a font, colour and alignment, on one or more lines. Takes no
// touches unless told to, as on the phone.

#include "View.h"
#include "text/Font.h"
#include "text/StringDrawing.h"

#include <string>

class Label : public View {
public:
    static LMRef<Label> label();
    static LMRef<Label> labelWithFrame(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }
    // Never null: setting null (an unknown font name) gives the default font.
    Font* font() const { return font_.get(); }
    void setFont(Font* font);
    // The font of that name and size (through the font alias table); an unknown name keeps the
    // current font and answers false with a log line.
    bool setFontWithName(const std::string& name, double pointSize);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    // 0: as many lines as the height holds.
    int64_t numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int64_t lines) { numberOfLines_ = lines; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }

    // The text's size in the font: one line, or wrapped within the given width when more lines
    // are allowed.
    Size sizeThatFits(const Size& size) const override;

    static constexpr const char* kDefaultFontName = "Helvetica";
    static constexpr double kDefaultFontSize = 17;
    // The shared default font (null only when no font is installed at all).
    static Font* defaultFont();

    ViewKind viewKind() const override { return ViewKind::Label; }

protected:
    Label() = default;
    bool initWithFrame(const Rect& frame) override;

private:
    std::string text_;
    LMRef<Font> font_;
    Color textColor_ = Color::black();
    TextAlignment textAlignment_ = kTextAlignmentLeft;
    int64_t numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = kLineBreakByTruncatingTail;
    bool adjustsFontSizeToFitWidth_ = false;
};
