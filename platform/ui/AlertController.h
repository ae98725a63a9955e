#pragma once
// The newer alert: a screen presented modally with a title, a message and actions (buttons
// numbered from 0 in the order added). Choosing an action dismisses the alert and runs the
// action's handler when the dismissal ends.

#include "PresentationRegistry.h"
#include "ViewController.h"

#include <functional>
#include <string>
#include <vector>

// The platform's numbering.
enum class AlertControllerStyle : int64_t { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle : int64_t { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction : public LMObject {
public:
    using Handler = std::function<void(AlertAction* action)>;

    // The handler may be empty.
    static LMRef<AlertAction> actionWithTitle(const std::string& title, AlertActionStyle style, Handler handler);

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Handler& handler() const { return handler_; }

protected:
    AlertAction() = default;

private:
    std::string title_;
    AlertActionStyle style_ = AlertActionStyle::Default;
    bool enabled_ = true;
    Handler handler_;
};

class AlertController : public ViewController, public PendingPresentation {
public:
    static LMRef<AlertController> alertControllerWithTitle(const std::string& title, const std::string& message,
                                                           AlertControllerStyle style);

    const std::string& message() const { return message_; }
    void setMessage(const std::string& message)
    {
        message_ = message;
        presentationChanged();
    }
    // The title shown in the alert (the screen's title, also when it changes while shown).
    void setTitle(const std::string& title)
    {
        ViewController::setTitle(title);
        presentationChanged();
    }
    AlertControllerStyle preferredStyle() const { return style_; }
    void addAction(AlertAction* action);
    const std::vector<LMRef<AlertAction>>& actions() const { return actions_; }

    // On screen (and in the presentation registry) from presentation until an action is chosen or
    // it is dismissed.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // PendingPresentation
    std::string presentationTitle() const override { return title(); }
    std::string presentationMessage() const override { return message_; }
    std::vector<std::string> buttonTitles() const override;
    bool isButtonEnabled(size_t index) const override;
    bool isSheet() const override { return style_ == AlertControllerStyle::ActionSheet; }
    bool answer(size_t index) override;

protected:
    AlertController() = default;

private:
    std::string message_;
    AlertControllerStyle style_ = AlertControllerStyle::Alert;
    std::vector<LMRef<AlertAction>> actions_;
};
