/*
 * Builds labels with touches off, no opaque background and the shared default font, and measures
 * their text with the string drawing functions.
 */
#include "Label.h"

#include "Log.h"

#include <limits>

LMRef<Label> Label::label()
{
    return labelWithFrame(RectZero);
}

LMRef<Label> Label::labelWithFrame(const Rect& frame)
{
    return lmInit(new Label, [&](Label& l) { return l.initWithFrame(frame); });
}

bool Label::initWithFrame(const Rect& frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
    font_ = LMRef<Font>(defaultFont());
    return View::initWithFrame(frame);
}

Font* Label::defaultFont()
{
    // Made once, on first use, and shared by all labels.
    static const LMRef<Font> font = Font::fontWithName(kDefaultFontName, kDefaultFontSize);
    return font.get();
}

void Label::setFont(Font* font)
{
    font_ = LMRef<Font>(font ? font : defaultFont());
}

bool Label::setFontWithName(const std::string& name, double pointSize)
{
    LMRef<Font> font = Font::fontWithName(name, pointSize);
    if (!font) {
        lmLog("Label: no font \"%s\" of size %g", lmLoggable(name).c_str(), pointSize);
        return false;
    }
    font_ = font;
    return true;
}

Size Label::sizeThatFits(const Size& size) const
{
    // Empty text measures zero, whatever the font.
    if (!font_ || text_.empty())
        return SizeZero;
    if (numberOfLines_ == 1)
        return stringSizeWithFont(text_, *font_);
    // A width of zero or less means unlimited width, and zero or fewer lines means unlimited
    // height. With 3 lines and a line height of 20, the height limit is 60.
    const double width = size.width > 0 ? size.width : std::numeric_limits<double>::max();
    const double lines = numberOfLines_ > 0 ? static_cast<double>(numberOfLines_) * font_->lineHeight()
                                            : std::numeric_limits<double>::max();
    return stringSizeWithFont(text_, *font_, {width, lines}, kLineBreakByWordWrapping);
}
