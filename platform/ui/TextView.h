#pragma once
// A multi-line editable text (the compose screens' message); a delegate may veto or follow the
// editing.

#include "TextInputView.h"

class TextView;

// Every method has the platform's default answer. Not retained by the view.
class TextViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeText(TextView&, const TextRange&, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}

protected:
    ~TextViewDelegate() = default;
};

class TextView : public TextInputView {
public:
    static LMRef<TextView> textViewWithFrame(const Rect& frame);

    // Off: the text can be read but not edited.
    bool isEditable() const override { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }

protected:
    TextView() = default;
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(const TextRange& range, const std::string& replacement) override;
    void didChangeText() override;
    // Return types a new line.
    bool shouldReturn() override;

private:
    bool editable_ = true;
    TextViewDelegate* delegate_ = nullptr;
};
