#pragma once
// The small dialog that explains the side menu's poll, over a dimmed backdrop; its accept button
// closes it, and it links to the privacy and terms pages. Scene "QVVoteHelpPromptVC" of the
// framework's "VoteHelpStoryboard". Main thread.

#include "QVExport.h"

#include "ui/LayoutConstraint.h"
#include "ui/ViewController.h"

class QV_EXPORT VoteHelpPromptViewController : public ViewController {
public:
    static LMRef<VoteHelpPromptViewController> make();

    bool isIpad() const { return isIpad_; }
    View* dialogView() const { return dialogView_; }
    LayoutConstraint* dialogCenterLayoutConstraint() const { return dialogCenterLayoutConstraint_.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void registerBindings(LayoutBindings& bindings) override;

    void acceptButtonPressed();
    void privacyButtonPressed();
    void termsButtonPressed();

    static constexpr const char* kStoryboard = "VoteHelpStoryboard";
    static constexpr const char* kSceneIdentifier = "QVVoteHelpPromptVC";
    static constexpr double kPhoneDialogOffset = 60;
    static constexpr double kTabletDialogOffset = 80;

protected:
    VoteHelpPromptViewController();

private:
    View* dialogView_ = nullptr;  // kept by the view tree
    LMRef<LayoutConstraint> dialogCenterLayoutConstraint_;
    bool isIpad_ = false;
};
