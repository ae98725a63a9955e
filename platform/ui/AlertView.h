#pragma once
// The old-style alert: a title, a message and buttons. The cancel button, when given, is button 0
// and the others follow in order. A tap calls the delegate's clicked, then the alert goes away
// and the delegate hears will-dismiss and did-dismiss, in that order.

#include "QuestionView.h"

class AlertView;

// Not retained by the alert.
class AlertViewDelegate {
public:
    virtual void alertViewClickedButtonAtIndex(AlertView&, int64_t /*index*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int64_t /*index*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int64_t /*index*/) {}

protected:
    ~AlertViewDelegate() = default;
};

class AlertView : public QuestionView {
public:
    // An empty cancel title means no cancel button.
    static LMRef<AlertView> alertView(const std::string& title, const std::string& message, AlertViewDelegate* delegate,
                                      const std::string& cancelButtonTitle,
                                      const std::vector<std::string>& otherButtonTitles = {});

    const std::string& message() const { return message_; }
    void setMessage(const std::string& message)
    {
        message_ = message;
        presentationChanged();
    }
    AlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    // The first button after the cancel button; −1 when there is none.
    int64_t firstOtherButtonIndex() const;

    void show() { present(); }

    std::string presentationMessage() const override { return message_; }

protected:
    AlertView() = default;
    void clicked(int64_t index) override;
    void willDismiss(int64_t index) override;
    void didDismiss(int64_t index) override;

private:
    std::string message_;
    AlertViewDelegate* delegate_ = nullptr;
};
