/*
 * Mirrors the presentation registry's top question. update notices a different top, a changed
 * count or a new revision and lays the panel out again from the canvas size. handlePointer follows
 * one pointer from press to release and answers only when it is released over the button it began
 * on; cancel answers with the cancel button or an alert's only button. Both answer only through
 * buttons the question reports enabled.
 */
#include "QuestionPanel.h"

#include "text/Font.h"
#include "text/StringDrawing.h"
#include "ui/Label.h"
#include "ui/PresentationRegistry.h"

#include <algorithm>

namespace {

// Height of `text` wrapped within `width` in a font of `size` points (0 for no text).
double textHeight(const std::string& text, double size, double width)
{
    if (text.empty())
        return 0;
    LMRef<Font> font = Font::fontWithName(Label::kDefaultFontName, size);
    // Without the font, a single line of the font's size is assumed.
    if (!font)
        return size;
    // The 1e6 height bound leaves the wrap width as the only limit.
    return stringSizeWithFont(text, *font, {width, 1e6}, kLineBreakByWordWrapping).height;
}

} // namespace

bool QuestionPanel::update(Size canvasSize)
{
    PresentationRegistry& registry = PresentationRegistry::shared();
    PendingPresentation* top = registry.top();
    // A changed count lays out again even when the top is the same pointer, and either case drops
    // any press in progress.
    if (top != shown_ || registry.count() != shownCount_) {
        shown_ = top;
        shownCount_ = registry.count();
        pressed_ = pressedAtStart_ = -1;
        if (top)
            layOut(*top, canvasSize);
    } else if (top && top->presentationRevision() != shownRevision_) {
        layOut(*top, canvasSize);  // its text changed while shown; a press in progress stays
    }
    return shown_ != nullptr;
}

void QuestionPanel::layOut(PendingPresentation& question, Size canvasSize)
{
    shownRevision_ = question.presentationRevision();
    sheet_ = question.isSheet();
    title_ = question.presentationTitle();
    message_ = question.presentationMessage();
    const std::vector<std::string> titles = question.buttonTitles();
    // On a 320-point canvas an alert is min(270, 288) = 270 wide with 238 for text; a sheet is 304
    // wide.
    const double width = sheet_ ? canvasSize.width - kMargin : std::min(kAlertWidth, canvasSize.width - 2 * kMargin);
    const double textWidth = width - 2 * kMargin;
    const double titleHeight = textHeight(title_, kTitleFontSize, textWidth);
    const double messageHeight = textHeight(message_, kMessageFontSize, textWidth);
    // Margins go above and below the text only when there is text: a 20-point title and no message
    // give 52; no text gives 0, so buttons start at the panel's top.
    const double textBlock = titleHeight + messageHeight > 0 ? titleHeight + messageHeight + 2 * kMargin : 0;
    const double height = textBlock + kButtonHeight * static_cast<double>(titles.size());
    const double x = (canvasSize.width - width) / 2;
    // Rows grow downwards: a sheet ends half a margin above the canvas's bottom edge, an alert is
    // centred.
    const double y = sheet_ ? canvasSize.height - height - kMargin / 2 : (canvasSize.height - height) / 2;
    frame_ = RectMake(x, y, width, height);
    titleFrame_ = RectMake(x + kMargin, y + kMargin, textWidth, titleHeight);
    messageFrame_ = RectMake(x + kMargin, y + kMargin + titleHeight, textWidth, messageHeight);
    buttons_.clear();
    // Buttons stack below the text block, each the panel's full width.
    double top = y + textBlock;
    for (const std::string& title : titles) {
        buttons_.push_back({title, RectMake(x, top, width, kButtonHeight)});
        top += kButtonHeight;
    }
}

int QuestionPanel::buttonAt(const Point& point) const
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (RectContainsPoint(buttons_[i].frame, point))
            return static_cast<int>(i);
    }
    return -1;
}

void QuestionPanel::handlePointer(const PointerEvent& event)
{
    using Phase = PointerEvent::Phase;
    if (!shown_)
        return;
    if (event.phase == Phase::Began) {
        // A Began over no button leaves pressedAtStart_ at −1, so the next Began from any pointer
        // is taken.
        if (pressedAtStart_ >= 0)
            return;  // one finger works the panel at a time
        pointer_ = event.id;
        pressedAtStart_ = pressed_ = buttonAt(event.location);
        return;
    }
    if (event.id != pointer_ || pressedAtStart_ < 0)
        return;
    const int under = buttonAt(event.location);
    // Sliding off the button clears the highlight and sliding back restores it; another button is
    // never highlighted.
    pressed_ = under == pressedAtStart_ ? under : -1;
    if (event.phase == Phase::Moved)
        return;
    // A Cancelled phase answers nothing; the press is cleared before answering, whatever the
    // answer then does.
    const int chosen = event.phase == Phase::Ended ? pressed_ : -1;
    pressed_ = pressedAtStart_ = -1;
    if (chosen >= 0 && shown_->isButtonEnabled(static_cast<size_t>(chosen)))
        shown_->answer(static_cast<size_t>(chosen));
}

void QuestionPanel::cancel()
{
    if (!shown_)
        return;
    std::optional<size_t> button = shown_->cancelButton();
    if (!button && !sheet_ && buttons_.size() == 1)
        button = 0;  // an alert's only button can but acknowledge it, as on the desktop
    // With no usable button nothing changes, a press in progress included.
    if (!button || !shown_->isButtonEnabled(*button))
        return;
    pressed_ = pressedAtStart_ = -1;
    shown_->answer(*button);
}
