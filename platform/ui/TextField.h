/*
 * Declares a one-line text field on the shared text input. It holds appearance settings and the
 * delegate it consults, and its overrides are how editing steps reach that delegate and control
 * events.
 */
#pragma once
// A one-line editable text with a placeholder; a delegate may veto or follow the editing.

#include "TextInputView.h"

class TextField;

// Every method has the platform's default answer. Not retained by the field.
class TextFieldDelegate {
public:
    // Answering false keeps the field from taking focus, so editing never starts.
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    // Answering false keeps focus, and editing goes on.
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Asked before each insertion or deletion with its byte range and replacement; false leaves
    // the text unchanged.
    virtual bool textFieldShouldChangeCharacters(TextField&, const TextRange&, const std::string&) { return true; }
    // The answer is what returnKey gives back; editing does not end here by itself.
    virtual bool textFieldShouldReturn(TextField&) { return true; }

protected:
    // Protected, so the field cannot delete a delegate through this type.
    ~TextFieldDelegate() = default;
};

// The platform's numbering.
enum class TextBorderStyle : int64_t { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class KeyboardType : int64_t { Default = 0, EmailAddress = 7, NumberPad = 4 };
enum class ReturnKeyType : int64_t { Default = 0, Go = 1, Next = 4, Done = 9, Send = 7 };

// Control events: editing-did-begin, editing-changed, editing-did-end, and editing-did-end-on-exit
// for the return key when the delegate allows it.
class TextField : public TextInputView {
public:
    static LMRef<TextField> textFieldWithFrame(const Rect& frame);

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    // When on, each start of editing empties the text before the delegate hears of it.
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    ViewKind viewKind() const override { return ViewKind::TextField; }

protected:
    TextField() = default;
    // Each should-hook below answers yes when no delegate is set; didChangeText only sends
    // editing-changed.
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(const TextRange& range, const std::string& replacement) override;
    void didChangeText() override;
    bool shouldReturn() override;

private:
    std::string placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool clearsOnBeginEditing_ = false;
    TextFieldDelegate* delegate_ = nullptr;
};
