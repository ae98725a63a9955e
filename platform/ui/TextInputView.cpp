/*
 * Runs the editing life of a text input. Taking focus asks the subclass, then Control, before it
 * sets editing_ and reports the start; giving up focus goes the same way in reverse. Every
 * keyboard edit passes through replace, which needs editing_ and the subclass's consent before it
 * changes text_ and reports the change.
 */
#include "TextInputView.h"

#include "Label.h"

bool TextInputView::initWithFrame(const Rect& frame)
{
    font_ = LMRef<Font>(Label::defaultFont());
    return Control::initWithFrame(frame);
}

void TextInputView::setFont(Font* font)
{
    font_ = LMRef<Font>(font ? font : Label::defaultFont());
}

bool TextInputView::canBecomeFirstResponder() const
{
    return isEnabled() && isEditable();
}

bool TextInputView::becomeFirstResponder()
{
    // Already focused answers true without asking or reporting again.
    if (isFirstResponder())
        return true;
    // The subclass is asked before Control takes focus, so a veto leaves the focus where it was.
    if (!canBecomeFirstResponder() || !shouldBeginEditing())
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    // Set before didBeginEditing, so edits made from that report are accepted.
    editing_ = true;
    didBeginEditing();
    return true;
}

bool TextInputView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (!shouldEndEditing() || !Control::resignFirstResponder())
        return false;
    editing_ = false;
    didEndEditing();
    return true;
}

void TextInputView::endTracking(const Point& /*location*/, bool inside)
{
    if (inside)
        becomeFirstResponder();
}

bool TextInputView::replace(const TextRange& range, const std::string& replacement)
{
    if (!editing_ || !shouldChangeText(range, replacement))
        return false;
    text_.replace(range.location, range.length, replacement);
    didChangeText();
    return true;
}

bool TextInputView::insertText(const std::string& typed)
{
    return replace({text_.size(), 0}, typed);
}

bool TextInputView::deleteBackward()
{
    if (text_.empty())
        return false;
    // Back over UTF-8 continuation bytes to the start of the last character.
    size_t start = text_.size() - 1;
    // Example: "aé" is the bytes 61 C3 A9. A9 is a continuation byte, so start stops at C3 and the
    // last two bytes are deleted.
    while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80)
        --start;
    return replace({start, text_.size() - start}, "");
}

bool TextInputView::returnKey()
{
    return editing_ && shouldReturn();
}
