/*
 * Holds button titles with a parallel enabled flag for each button and registers itself with the
 * shared presentation registry while on screen. An answer goes through clicked, will-dismiss and
 * did-dismiss in that order.
 */
#include "QuestionView.h"

int64_t QuestionView::addButtonWithTitle(const std::string& title)
{
    buttons_.push_back(title);
    // `enabled_` must stay the same length as `buttons_`, and the revision bump makes the question
    // on screen lay out again.
    enabled_.push_back(true);
    presentationChanged();
    return numberOfButtons() - 1;
}

std::string QuestionView::buttonTitleAtIndex(int64_t index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

void QuestionView::setButtonEnabled(int64_t index, bool enabled)
{
    if (index >= 0 && index < numberOfButtons())
        enabled_[static_cast<size_t>(index)] = enabled;
}

bool QuestionView::isButtonEnabled(size_t index) const
{
    return index < enabled_.size() && enabled_[index];
}

std::optional<size_t> QuestionView::cancelButton() const
{
    if (cancelButtonIndex_ < 0)
        return std::nullopt;
    return static_cast<size_t>(cancelButtonIndex_);
}

void QuestionView::present()
{
    visible_ = true;
    PresentationRegistry::shared().add(this, this);
}

void QuestionView::dismissWithClickedButtonIndex(int64_t index, bool /*animated*/)
{
    // A second dismiss does nothing, so the callbacks run once.
    if (!visible_)
        return;
    // Removal from the registry may release the registry's reference to this view.
    LMRef<QuestionView> keep(this);
    willDismiss(index);
    visible_ = false;
    PresentationRegistry::shared().remove(this);
    didDismiss(index);
}

bool QuestionView::answer(size_t index)
{
    if (!visible_ || !isButtonEnabled(index))
        return false;
    LMRef<QuestionView> keep(this);
    const auto button = static_cast<int64_t>(index);
    clicked(button);
    dismissWithClickedButtonIndex(button, true);
    return true;
}
