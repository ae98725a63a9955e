#pragma once
// A sheet of choices shown in a view: the destructive button (when given) is button 0, the other
// buttons follow, and the cancel button comes last. A tap calls the delegate's clicked, then the
// sheet goes away with will-dismiss and did-dismiss. Buttons can be disabled one by one.

#include "QuestionView.h"

class ActionSheet;

// Not retained by the sheet.
class ActionSheetDelegate {
public:
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int64_t /*index*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int64_t /*index*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int64_t /*index*/) {}

protected:
    ~ActionSheetDelegate() = default;
};

// The platform's numbering.
enum class ActionSheetStyle : int64_t { Automatic = -1, Default = 0, BlackOpaque = 1, BlackTranslucent = 2 };

class ActionSheet : public QuestionView {
public:
    // Empty cancel or destructive titles mean no such button.
    static LMRef<ActionSheet> actionSheet(const std::string& title, ActionSheetDelegate* delegate,
                                          const std::string& cancelButtonTitle,
                                          const std::string& destructiveButtonTitle,
                                          const std::vector<std::string>& otherButtonTitles);

    ActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(ActionSheetDelegate* delegate) { delegate_ = delegate; }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }
    // −1 when there is none.
    int64_t destructiveButtonIndex() const { return destructiveButtonIndex_; }
    int64_t firstOtherButtonIndex() const { return firstOtherButtonIndex_; }

    // Shows the sheet over `view` (retained while the sheet is on screen).
    void showInView(View* view);
    View* shownInView() const { return shownIn_.get(); }

    std::string presentationMessage() const override { return ""; }
    bool isSheet() const override { return true; }

protected:
    ActionSheet() = default;
    void clicked(int64_t index) override;
    void willDismiss(int64_t index) override;
    void didDismiss(int64_t index) override;

private:
    ActionSheetDelegate* delegate_ = nullptr;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    int64_t destructiveButtonIndex_ = -1;
    int64_t firstOtherButtonIndex_ = -1;
    LMRef<View> shownIn_;
};
