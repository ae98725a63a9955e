#pragma once
// What alerts and action sheets share: a title, buttons numbered from 0 (each may be disabled),
// being on screen, and the answer: a tap calls "clicked", then the view goes away with
// "will dismiss" and "did dismiss", in that order.

#include "PresentationRegistry.h"
#include "View.h"

#include <string>
#include <vector>

class QuestionView : public View, public PendingPresentation {
public:
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title)
    {
        title_ = title;
        presentationChanged();
    }

    // Answers the new button's index.
    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
    // "" for an index out of range.
    std::string buttonTitleAtIndex(int64_t index) const;
    // −1 when there is none.
    int64_t cancelButtonIndex() const { return cancelButtonIndex_; }
    void setButtonEnabled(int64_t index, bool enabled);

    bool isVisible() const { return visible_; }
    // Takes it off screen as if the button had been chosen, without the clicked call.
    void dismissWithClickedButtonIndex(int64_t index, bool animated);

    // PendingPresentation
    std::string presentationTitle() const override { return title_; }
    std::vector<std::string> buttonTitles() const override { return buttons_; }
    bool isButtonEnabled(size_t index) const override;
    std::optional<size_t> cancelButton() const override;
    bool answer(size_t index) override;

protected:
    QuestionView() = default;
    void setCancelButtonIndex(int64_t index) { cancelButtonIndex_ = index; }
    // Puts it on screen (the presentation registry holds it while it is there).
    void present();

    virtual void clicked(int64_t index) = 0;
    virtual void willDismiss(int64_t index) = 0;
    virtual void didDismiss(int64_t index) = 0;

private:
    std::string title_;
    std::vector<std::string> buttons_;
    std::vector<bool> enabled_;
    int64_t cancelButtonIndex_ = -1;
    bool visible_ = false;
};
