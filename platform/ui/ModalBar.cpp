/*
 * Builds the bar as a plain view holding a centred label between two fixed-width button slots,
 * each slot filled only when its button has a title.
 */
#include "ModalBar.h"

#include "Button.h"
#include "Label.h"

#include <utility>

namespace {

constexpr Color kBarColor = ColorMake(0.97, 0.97, 0.97);
constexpr double kButtonWidth = 80;

void addButton(View& bar, const ModalBarButton& button, double x)
{
    if (button.title.empty())
        return;
    LMRef<Button> made = Button::buttonWithType(ButtonType::System);
    made->setFrame(RectMake(x, 0, kButtonWidth, kModalBarHeight));
    made->setTitle(button.title, kControlStateNormal);
    made->setCancelButton(button.cancels);
    // The action is copied into the handler, so the button keeps it after the caller's
    // ModalBarButton is gone.
    made->addAction([action = button.action](Control*) { action(); }, kControlEventTouchUpInside);
    bar.addSubview(made.get());
}

} // namespace

ModalBarButton cancelBarButton(std::function<void()> action)
{
    return {"Cancel", std::move(action), true};
}

LMRef<View> makeModalBar(double width, const std::string& title, const ModalBarButton& left, const ModalBarButton& right)
{
    LMRef<View> bar = View::viewWithFrame(RectMake(0, 0, width, kModalBarHeight));
    bar->setBackgroundColor(kBarColor);
    // For a width of 320 the label spans x 80 to 240 and the right button starts at 240, so the
    // title never sits under a button.
    LMRef<Label> label = Label::labelWithFrame(RectMake(kButtonWidth, 0, width - 2 * kButtonWidth, kModalBarHeight));
    label->setText(title);
    label->setTextAlignment(kTextAlignmentCenter);
    bar->addSubview(label.get());
    addButton(*bar, left, 0);
    addButton(*bar, right, width - kButtonWidth);
    return bar;
}
