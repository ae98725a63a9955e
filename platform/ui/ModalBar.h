#pragma once
// The bar along the top of the platform's own full-screen screens (the photo picker, the mail
// composer): a centred title and up to two text buttons, one at each end. A Cancel button made
// with `cancelBarButton` is also what the Escape key presses.

#include "View.h"

#include <functional>
#include <string>

struct ModalBarButton {
    std::string title;  // empty: no button at that end
    std::function<void()> action;
    bool cancels = false;  // see Button::isCancelButton
};

ModalBarButton cancelBarButton(std::function<void()> action);

LMRef<View> makeModalBar(double width, const std::string& title, const ModalBarButton& left, const ModalBarButton& right);

inline constexpr double kModalBarHeight = 44;
