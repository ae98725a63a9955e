/*
 * Forwards a text view's editing steps to its optional delegate, answering yes where none is set;
 * it sends no control events of its own.
 */
#include "TextView.h"

LMRef<TextView> TextView::textViewWithFrame(const Rect& frame)
{
    return lmInit(new TextView, [&](TextView& t) { return t.initWithFrame(frame); });
}

bool TextView::shouldBeginEditing()
{
    return !delegate_ || delegate_->textViewShouldBeginEditing(*this);
}

void TextView::didBeginEditing()
{
    if (delegate_)
        delegate_->textViewDidBeginEditing(*this);
}

bool TextView::shouldEndEditing()
{
    return !delegate_ || delegate_->textViewShouldEndEditing(*this);
}

void TextView::didEndEditing()
{
    if (delegate_)
        delegate_->textViewDidEndEditing(*this);
}

bool TextView::shouldChangeText(const TextRange& range, const std::string& replacement)
{
    return !delegate_ || delegate_->textViewShouldChangeText(*this, range, replacement);
}

void TextView::didChangeText()
{
    if (delegate_)
        delegate_->textViewDidChange(*this);
}

bool TextView::shouldReturn()
{
    // Return types a newline through insertText, so the delegate can veto it like any other text;
    // the answer is whether the newline went in.
    return insertText("\n");
}
