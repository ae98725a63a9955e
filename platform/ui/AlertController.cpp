/*
 * Alert screens keep their actions in the order they were added, so a button index is a position
 * in actions_. Each alert lists itself in the shared PresentationRegistry while it is on screen.
 * answer runs the chosen action's handler only once the dismissal completes.
 */
#include "AlertController.h"

LMRef<AlertAction> AlertAction::actionWithTitle(const std::string& title, AlertActionStyle style, Handler handler)
{
    auto action = LMRef<AlertAction>::adopt(new AlertAction);
    action->title_ = title;
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

LMRef<AlertController> AlertController::alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                 AlertControllerStyle style)
{
    return lmInit(new AlertController, [&](AlertController& alert) {
        alert.setTitle(title);
        alert.message_ = message;
        alert.style_ = style;
        alert.setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        return alert.init();
    });
}

void AlertController::addAction(AlertAction* action)
{
    // Null actions are ignored, and each change calls presentationChanged().
    if (!action)
        return;
    actions_.emplace_back(action);
    presentationChanged();
}

void AlertController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    PresentationRegistry::shared().add(this, this);
}

void AlertController::viewWillDisappear(bool animated)
{
    // The alert leaves the registry before the base call, the reverse of the order in
    // viewWillAppear.
    PresentationRegistry::shared().remove(this);
    ViewController::viewWillDisappear(animated);
}

std::vector<std::string> AlertController::buttonTitles() const
{
    std::vector<std::string> titles;
    for (const auto& action : actions_)
        titles.push_back(action->title());
    return titles;
}

bool AlertController::isButtonEnabled(size_t index) const
{
    return index < actions_.size() && actions_[index]->isEnabled();
}

bool AlertController::answer(size_t index)
{
    // Refuses an out-of-range index, a disabled action or an alert that is not presented,
    // answering false without dismissing.
    if (!isButtonEnabled(index) || !presentingViewController())
        return false;
    // The closure keeps its own reference to the action, so the handler can still run after
    // actions_ changes.
    LMRef<AlertAction> action = actions_[index];
    dismissViewController(true, [action] {
        if (action->handler())
            action->handler()(action.get());
    });
    return true;
}
