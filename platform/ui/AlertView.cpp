/*
 * Builds an alert and passes its button events on to the delegate, when one is set. The cancel
 * button is added before the others, so it takes index 0.
 */
#include "AlertView.h"

LMRef<AlertView> AlertView::alertView(const std::string& title, const std::string& message, AlertViewDelegate* delegate,
                                      const std::string& cancelButtonTitle,
                                      const std::vector<std::string>& otherButtonTitles)
{
    return lmInit(new AlertView, [&](AlertView& alert) {
        alert.setTitle(title);
        alert.message_ = message;
        alert.delegate_ = delegate;
        if (!cancelButtonTitle.empty())
            alert.setCancelButtonIndex(alert.addButtonWithTitle(cancelButtonTitle));
        for (const auto& other : otherButtonTitles)
            alert.addButtonWithTitle(other);
        return alert.initWithFrame(RectZero);
    });
}

int64_t AlertView::firstOtherButtonIndex() const
{
    // With the cancel button at 0, the others start at 1. Cancel plus two others gives 1; cancel
    // alone gives -1, since 1 is not below one button.
    const int64_t first = cancelButtonIndex() == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::clicked(int64_t index)
{
    if (delegate_)
        delegate_->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::willDismiss(int64_t index)
{
    if (delegate_)
        delegate_->alertViewWillDismissWithButtonIndex(*this, index);
}

void AlertView::didDismiss(int64_t index)
{
    if (delegate_)
        delegate_->alertViewDidDismissWithButtonIndex(*this, index);
}
