/*
 * Routes each editing step of a text field to its optional delegate and to control events; a
 * question asked with no delegate set answers yes.
 */
#include "TextField.h"

LMRef<TextField> TextField::textFieldWithFrame(const Rect& frame)
{
    return lmInit(new TextField, [&](TextField& t) { return t.initWithFrame(frame); });
}

bool TextField::shouldBeginEditing()
{
    return !delegate_ || delegate_->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing()
{
    // Clearing comes before the delegate and the editing-did-begin event, so both see the empty
    // text.
    if (clearsOnBeginEditing_)
        setText("");
    if (delegate_)
        delegate_->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidBegin);
}

bool TextField::shouldEndEditing()
{
    return !delegate_ || delegate_->textFieldShouldEndEditing(*this);
}

void TextField::didEndEditing()
{
    if (delegate_)
        delegate_->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidEnd);
}

bool TextField::shouldChangeText(const TextRange& range, const std::string& replacement)
{
    return !delegate_ || delegate_->textFieldShouldChangeCharacters(*this, range, replacement);
}

void TextField::didChangeText()
{
    sendActionsForControlEvents(kControlEventEditingChanged);
}

bool TextField::shouldReturn()
{
    // Editing-did-end-on-exit goes out only when return is allowed; the same answer goes back to
    // returnKey.
    const bool allowed = !delegate_ || delegate_->textFieldShouldReturn(*this);
    if (allowed)
        sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    return allowed;
}
