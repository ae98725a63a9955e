/*
 * Builds an action sheet on top of QuestionView's buttons and passes its button events on to a
 * delegate that the sheet does not retain. Buttons are added destructive first, then the others,
 * then cancel. The indices returned by addButtonWithTitle are recorded, so each index stays −1
 * when its button is absent.
 */
#include "ActionSheet.h"

LMRef<ActionSheet> ActionSheet::actionSheet(const std::string& title, ActionSheetDelegate* delegate,
                                            const std::string& cancelButtonTitle,
                                            const std::string& destructiveButtonTitle,
                                            const std::vector<std::string>& otherButtonTitles)
{
    return lmInit(new ActionSheet, [&](ActionSheet& sheet) {
        sheet.setTitle(title);
        sheet.delegate_ = delegate;
        if (!destructiveButtonTitle.empty())
            sheet.destructiveButtonIndex_ = sheet.addButtonWithTitle(destructiveButtonTitle);
        for (const auto& other : otherButtonTitles) {
            const int64_t index = sheet.addButtonWithTitle(other);
            if (sheet.firstOtherButtonIndex_ < 0)
                sheet.firstOtherButtonIndex_ = index;
        }
        if (!cancelButtonTitle.empty())
            sheet.setCancelButtonIndex(sheet.addButtonWithTitle(cancelButtonTitle));
        return sheet.initWithFrame(RectZero);
    });
}

void ActionSheet::showInView(View* view)
{
    // The view is held until didDismiss releases it.
    shownIn_ = LMRef<View>(view);
    present();
}

void ActionSheet::clicked(int64_t index)
{
    if (delegate_)
        delegate_->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::willDismiss(int64_t index)
{
    if (delegate_)
        delegate_->actionSheetWillDismissWithButtonIndex(*this, index);
}

void ActionSheet::didDismiss(int64_t index)
{
    // The view is released before the delegate hears of the dismissal, so shownInView() is already
    // null at that point.
    shownIn_ = nullptr;
    if (delegate_)
        delegate_->actionSheetDidDismissWithButtonIndex(*this, index);
}
