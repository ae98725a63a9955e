#pragma once
// A modal "busy" overlay: it covers the view it is added to, shows a spinner and a text, and
// takes every touch that lands on it, so nothing under it (the GL view) gets touches while it is
// shown.

#include "ActivityIndicator.h"
#include "Label.h"
#include "View.h"

#include <string>

class ProgressOverlay;

// Not retained by the overlay.
class ProgressOverlayDelegate {
public:
    virtual void progressOverlayWasHidden(ProgressOverlay&) {}

protected:
    ~ProgressOverlayDelegate() = default;
};

class ProgressOverlay : public View {
public:
    // Covers `view`'s bounds; not added to it yet, and hidden until `show`.
    static LMRef<ProgressOverlay> overlayWithView(View* view);
    // Makes an overlay, adds it to `view` and shows it.
    static ProgressOverlay* showOverlayAddedTo(View* view, bool animated);
    // Hides the front-most overlay among `view`'s subviews; false when there is none.
    static bool hideOverlayForView(View* view, bool animated);

    const std::string& labelText() const { return label_->text(); }
    void setLabelText(const std::string& text) { label_->setText(text); }
    ProgressOverlayDelegate* delegate() const { return delegate_; }
    void setDelegate(ProgressOverlayDelegate* delegate) { delegate_ = delegate; }
    // On by default: hiding takes the overlay out of its superview.
    bool removesFromSuperviewOnHide() const { return removesFromSuperviewOnHide_; }
    void setRemovesFromSuperviewOnHide(bool removes) { removesFromSuperviewOnHide_ = removes; }

    void show(bool animated);
    // Hidden at once, or after a fade when animated; then removed and the delegate told.
    void hide(bool animated);
    bool isShowing() const { return showing_; }

    Label* label() const { return label_.get(); }
    ActivityIndicator* indicator() const { return indicator_.get(); }

    // Touches end here.
    void touchesBegan(const ViewTouchSet&) override {}
    void touchesMoved(const ViewTouchSet&) override {}
    void touchesEnded(const ViewTouchSet&) override {}
    void touchesCancelled(const ViewTouchSet&) override {}

    static constexpr double kFadeDuration = 0.3;

protected:
    ProgressOverlay() = default;
    bool initWithFrame(const Rect& frame) override;
    void layoutSubviews() override;

private:
    void finishHiding();

    LMRef<Label> label_;
    LMRef<ActivityIndicator> indicator_;
    ProgressOverlayDelegate* delegate_ = nullptr;
    bool removesFromSuperviewOnHide_ = true;
    bool showing_ = false;
};
