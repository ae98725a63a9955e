/*
 * Builds an overlay sized to a view's bounds and shows it with a running spinner. Hiding fades it,
 * stops the spinner, optionally takes it out of its superview and tells the delegate. `showing_`
 * turns false as soon as hiding starts, so a second hide and the static lookup both pass over an
 * overlay that is already fading out.
 */
#include "ProgressOverlay.h"

LMRef<ProgressOverlay> ProgressOverlay::overlayWithView(View* view)
{
    const Rect frame = view ? Rect{PointZero, view->bounds().size} : RectZero;
    return lmInit(new ProgressOverlay, [&](ProgressOverlay& o) { return o.initWithFrame(frame); });
}

ProgressOverlay* ProgressOverlay::showOverlayAddedTo(View* view, bool animated)
{
    if (!view)
        return nullptr;
    LMRef<ProgressOverlay> overlay = overlayWithView(view);
    view->addSubview(overlay.get());
    overlay->show(animated);
    return overlay.get();
}

bool ProgressOverlay::hideOverlayForView(View* view, bool animated)
{
    if (!view)
        return false;
    const auto& subviews = view->subviews();
    // Searched from the end of the subview list, and only an overlay still showing counts.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto* overlay = dynamic_cast<ProgressOverlay*>(it->get());
        if (overlay && overlay->isShowing()) {
            overlay->hide(animated);
            return true;
        }
    }
    return false;
}

bool ProgressOverlay::initWithFrame(const Rect& frame)
{
    if (!View::initWithFrame(frame))
        return false;
    setHidden(true);
    setOpaque(false);
    indicator_ = ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle::WhiteLarge);
    label_ = Label::label();
    label_->setTextColor(Color::white());
    label_->setTextAlignment(kTextAlignmentCenter);
    addSubview(indicator_.get());
    addSubview(label_.get());
    return true;
}

void ProgressOverlay::layoutSubviews()
{
    const Point middle{RectGetMidX(bounds()), RectGetMidY(bounds())};
    indicator_->setCenter(middle);
    // For 320×480 bounds the spinner centres at (160, 240), and the label takes a 24-high strip
    // across the full width at y 270.
    label_->setFrame({{0, middle.y + 30}, {bounds().size.width, 24}});
}

void ProgressOverlay::show(bool animated)
{
    showing_ = true;
    setHidden(false);
    indicator_->startAnimating();
    if (!animated)
        return;
    setAlpha(0);
    View::animateWithDuration(kFadeDuration, [this] { setAlpha(1); });
}

void ProgressOverlay::hide(bool animated)
{
    if (!showing_)
        return;
    showing_ = false;
    if (!animated) {
        finishHiding();
        return;
    }
    LMRef<ProgressOverlay> self(this);
    // The completion holds its own reference, so the overlay outlives its fade even if nothing
    // else keeps it.
    View::animateWithDuration(kFadeDuration, [this] { setAlpha(0); }, [self](bool) { self->finishHiding(); });
}

void ProgressOverlay::finishHiding()
{
    // Removal from the superview may drop the last other reference before the delegate is told.
    LMRef<ProgressOverlay> keep(this);
    setHidden(true);
    indicator_->stopAnimating();
    if (removesFromSuperviewOnHide_)
        removeFromSuperview();
    if (delegate_)
        delegate_->progressOverlayWasHidden(*this);
}
