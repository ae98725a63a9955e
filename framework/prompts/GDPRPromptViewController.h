#pragma once
// The consent prompt: asks the user to accept the maker's terms and privacy policy. Accepting
// records the choice ("kGDPRAccepted") and announces it with "GDPRAcceptedNotification" once the
// prompt is gone. The framework never presents it itself; a host does (storyboard "GDPRPrompt",
// scene "QVGDPRPromptVC"). Main thread.

#include "QVExport.h"

#include "ui/ViewController.h"

class QV_EXPORT GDPRPromptViewController : public ViewController {
public:
    static LMRef<GDPRPromptViewController> promptViewController();

    bool isIpad() const { return isIpad_; }

    void registerBindings(LayoutBindings& bindings) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void acceptButtonPressed();
    void privacyButtonPressed();
    void termsButtonPressed();

    static constexpr const char* kClassName = "GDPRPromptViewController";
    static constexpr const char* kStoryboardName = "GDPRPrompt";
    static constexpr const char* kSceneIdentifier = "QVGDPRPromptVC";

protected:
    GDPRPromptViewController() = default;
    bool init() override;

private:
    bool isIpad_ = false;
};
