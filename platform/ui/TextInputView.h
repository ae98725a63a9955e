#pragma once
// What text fields and text views share: the text and how it shows, keyboard focus, and the
// editing a keyboard does (typing at the end, deleting the last character, return). Tests and the
// window backend type through `insertText`, `deleteBackward` and `returnKey`.

#include "Control.h"
#include "text/Font.h"
#include "text/StringDrawing.h"

#include <cstddef>
#include <string>

// A range of the text in bytes of its UTF-8 encoding.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextInputView : public Control {
public:
    const std::string& text() const { return text_; }
    // Sends no events.
    void setText(const std::string& text) { text_ = text; }
    Font* font() const { return font_.get(); }
    // Null gives the default font.
    void setFont(Font* font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }

    bool isEditing() const { return editing_; }
    // Editable inputs take focus when enabled; taking it starts editing, giving it up ends it
    // (each asked of the delegate first).
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Keyboard input while editing; answers whether the text changed. The delegate may refuse.
    bool insertText(const std::string& typed);
    bool deleteBackward();
    // The return key; answers what the delegate answered.
    bool returnKey();
    TextInputView* textInput() override { return this; }

    ViewKind viewKind() const override { return ViewKind::TextInput; }

protected:
    TextInputView() = default;
    bool initWithFrame(const Rect& frame) override;
    // A tap inside starts editing.
    void endTracking(const Point& location, bool inside) override;

    // Delegate questions and reports of the subclass.
    virtual bool isEditable() const { return true; }
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}
    virtual bool shouldChangeText(const TextRange& /*range*/, const std::string& /*replacement*/) { return true; }
    virtual void didChangeText() {}
    virtual bool shouldReturn() { return true; }

private:
    bool replace(const TextRange& range, const std::string& replacement);

    std::string text_;
    LMRef<Font> font_;
    Color textColor_ = Color::black();
    TextAlignment textAlignment_ = kTextAlignmentLeft;
    bool secureTextEntry_ = false;
    bool editing_ = false;
};
