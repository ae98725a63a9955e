/*
 * Keeps a slider's value inside its range and turns a horizontal drag into value changes. The
 * range setters keep minimum at or below maximum and re-clamp the value. thumbRect maps the value
 * onto the width left beside the thumb. beginTracking stores the start point and start value that
 * continueTracking and endTracking then read.
 */
#include "Slider.h"

#include <algorithm>

LMRef<Slider> Slider::slider()
{
    return sliderWithFrame(RectZero);
}

LMRef<Slider> Slider::sliderWithFrame(const Rect& frame)
{
    return lmInit(new Slider, [&](Slider& s) { return s.initWithFrame(frame); });
}

void Slider::setValue(float value, bool /*animated*/)
{
    value_ = std::clamp(value, minimumValue_, maximumValue_);
}

void Slider::setMinimumValue(float minimum)
{
    minimumValue_ = minimum;
    maximumValue_ = std::max(maximumValue_, minimum);
    setValue(value_);
}

void Slider::setMaximumValue(float maximum)
{
    maximumValue_ = maximum;
    minimumValue_ = std::min(minimumValue_, maximum);
    setValue(value_);
}

Size Slider::thumbSize() const
{
    return thumbImage_ ? thumbImage_->size() : SizeMake(kThumbSize, kThumbSize);
}

Rect Slider::thumbRect() const
{
    const Size thumb = thumbSize();
    const double travel = std::max(0.0, bounds().size.width - thumb.width);
    const float range = maximumValue_ - minimumValue_;
    // Example: width 228 and thumb 28 leave 200 of travel, and value 0.25 in [0, 1] puts the thumb
    // 50 from the left edge. An empty range puts it at the left.
    const double fraction = range > 0 ? (value_ - minimumValue_) / range : 0;
    return {{bounds().origin.x + travel * fraction, bounds().origin.y + (bounds().size.height - thumb.height) / 2},
            thumb};
}

bool Slider::beginTracking(const Point& location)
{
    const Rect thumb = thumbRect();
    // The thumb grown by the margin on every side; a touch outside it answers false and leaves the
    // drag state untouched.
    const Rect catchArea{{thumb.origin.x - kThumbCatchMargin, thumb.origin.y - kThumbCatchMargin},
                         {thumb.size.width + 2 * kThumbCatchMargin, thumb.size.height + 2 * kThumbCatchMargin}};
    if (!RectContainsPoint(catchArea, location))
        return false;
    dragStart_ = location;
    dragStartValue_ = value_;
    changedWhileTracking_ = false;
    return true;
}

float Slider::valueForDrag(const Point& location) const
{
    const double travel = bounds().size.width - thumbSize().width;
    if (travel <= 0)
        return value_;
    // Measured from where the drag began, so grabbing the thumb off centre does not make it jump.
    // With travel 200, a start at x 100 and value 0.25, x 150 gives 0.25 + 0.25 × 1 = 0.5;
    // setValue clamps any overshoot.
    const double moved = (location.x - dragStart_.x) / travel;
    return static_cast<float>(dragStartValue_ + moved * (maximumValue_ - minimumValue_));
}

bool Slider::continueTracking(const Point& location)
{
    const float old = value_;
    setValue(valueForDrag(location));
    if (value_ != old) {
        changedWhileTracking_ = true;
        if (continuous_)
            sendActionsForControlEvents(kControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(const Point& location, bool /*inside*/)
{
    // Applies the final position first, so a change made only by this last move still counts for
    // the single non-continuous event.
    continueTracking(location);
    if (changedWhileTracking_ && !continuous_)
        sendActionsForControlEvents(kControlEventValueChanged);
}
