/*
 * A spinner view whose visibility follows its animating state: starting always shows it, and
 * stopping hides it only when hidesWhenStopped is set.
 */
#include "ActivityIndicator.h"

LMRef<ActivityIndicator> ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle style)
{
    return lmInit(new ActivityIndicator, [&](ActivityIndicator& a) {
        // The style is set first, because the frame's size comes from it.
        a.style_ = style;
        a.setUserInteractionEnabled(false);
        a.setHidden(true);
        return a.initWithFrame({PointZero, a.sizeThatFits(SizeZero)});
    });
}

void ActivityIndicator::startAnimating()
{
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating()
{
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // While the spinner is animating, the setting takes effect at the next stop.
    if (!animating_)
        setHidden(hides);
}

Size ActivityIndicator::sizeThatFits(const Size&) const
{
    const double side = style_ == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}
