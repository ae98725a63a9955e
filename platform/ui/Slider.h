#pragma once
// A horizontal slider: a value between a minimum and a maximum that follows a finger dragging the
// thumb. Sends value-changed while dragging (or once at the end when not continuous).

#include "Control.h"
#include "image/Image.h"

class Slider : public Control {
public:
    static LMRef<Slider> slider();
    static LMRef<Slider> sliderWithFrame(const Rect& frame);

    float value() const { return value_; }
    // Clamped to [minimum, maximum]; sends no event (`animated` moves the thumb on screen only).
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimumValue_; }
    // The value follows into the new range; a maximum below a new minimum is raised to it (and the
    // other way round).
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    Image* thumbImage() const { return thumbImage_.get(); }
    void setThumbImage(Image* image) { thumbImage_ = LMRef<Image>(image); }
    Image* minimumTrackImage() const { return minimumTrackImage_.get(); }
    void setMinimumTrackImage(Image* image) { minimumTrackImage_ = LMRef<Image>(image); }
    Image* maximumTrackImage() const { return maximumTrackImage_.get(); }
    void setMaximumTrackImage(Image* image) { maximumTrackImage_ = LMRef<Image>(image); }

    // Where the thumb sits for the current value, in the slider's coordinates: its size, centred
    // vertically, moving over the width that is left.
    Rect thumbRect() const;
    Size thumbSize() const;

    // The thumb's default size; a finger this far around the thumb still catches it.
    static constexpr double kThumbSize = 28;
    static constexpr double kThumbCatchMargin = 10;

    ViewKind viewKind() const override { return ViewKind::Slider; }

protected:
    Slider() = default;
    bool beginTracking(const Point& location) override;
    bool continueTracking(const Point& location) override;
    void endTracking(const Point& location, bool inside) override;

private:
    float valueForDrag(const Point& location) const;

    float value_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
    bool continuous_ = true;
    LMRef<Image> thumbImage_;
    LMRef<Image> minimumTrackImage_;
    LMRef<Image> maximumTrackImage_;
    // The drag: where it started and the value then; whether the value changed since.
    Point dragStart_;
    float dragStartValue_ = 0;
    bool changedWhileTracking_ = false;
};
