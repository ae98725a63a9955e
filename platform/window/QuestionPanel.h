#pragma once
// The alert or sheet waiting on top of the presentation registry, as the window shows it: a
// panel over a dimmed screen (in the middle for alerts, along the bottom edge for sheets) with
// its title, message and one button per row. While it is shown it takes every pointer event: a
// button pressed and released inside answers the question with that button's index; Escape
// answers with the cancel button, or an alert's only button.

#include "Geometry.h"
#include "window/DisplayBackend.h"

#include <string>
#include <vector>

class PendingPresentation;

class QuestionPanel {
public:
    struct Button {
        std::string title;
        Rect frame;
    };

    // Follows the registry's top question; answers whether one is shown. Laid out again only
    // when the question on top changes.
    bool update(Size canvasSize);
    bool isShown() const { return shown_ != nullptr; }
    // The question shown (null when none); its buttons' enabled state is read from it per frame.
    PendingPresentation* question() const { return shown_; }

    bool isSheet() const { return sheet_; }
    const Rect& frame() const { return frame_; }
    const std::string& title() const { return title_; }
    const Rect& titleFrame() const { return titleFrame_; }
    const std::string& message() const { return message_; }
    const Rect& messageFrame() const { return messageFrame_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    // The button under the finger now, −1 when none.
    int pressedButton() const { return pressed_; }

    // Index of the button at `point` (canvas points), −1 when none.
    int buttonAt(const Point& point) const;
    // Takes a pointer event while shown.
    void handlePointer(const PointerEvent& event);
    // Answers the shown question with its cancel button, or an alert's only button, when that
    // button is enabled (the desktop's Escape key).
    void cancel();

    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kMargin = 16;
    static constexpr double kTitleFontSize = 17;
    static constexpr double kMessageFontSize = 13;

private:
    void layOut(PendingPresentation& question, Size canvasSize);

    PendingPresentation* shown_ = nullptr;
    size_t shownCount_ = 0;
    uint64_t shownRevision_ = 0;
    bool sheet_ = false;
    Rect frame_;
    std::string title_;
    Rect titleFrame_;
    std::string message_;
    Rect messageFrame_;
    std::vector<Button> buttons_;
    int pressed_ = -1;
    int pressedAtStart_ = -1;
    uint64_t pointer_ = 0;
};
