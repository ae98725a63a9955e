#pragma once
// What receives touches and keyboard focus: views and view controllers. A touch a responder does
// not handle goes on to its next responder (a view's controller or superview), as on the phone.

#include "LMObject.h"
#include "ViewTouch.h"

class TextInputView;

class Responder : public LMObject {
public:
    // Null at the end of the chain.
    virtual Responder* nextResponder() const { return nullptr; }

    // Each default hands the touches on to the next responder.
    virtual void touchesBegan(const ViewTouchSet& touches);
    virtual void touchesMoved(const ViewTouchSet& touches);
    virtual void touchesEnded(const ViewTouchSet& touches);
    virtual void touchesCancelled(const ViewTouchSet& touches);

    // Keyboard focus: one responder of the process holds it at a time (not retained).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    bool isFirstResponder() const { return firstResponder() == this; }
    // Answers false when this responder refuses focus or the holder refuses to let it go.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    static Responder* firstResponder();
    // The text input that typing goes to when this responder has focus; null for the others.
    virtual TextInputView* textInput() { return nullptr; }

protected:
    Responder() = default;
    ~Responder() override;
};
