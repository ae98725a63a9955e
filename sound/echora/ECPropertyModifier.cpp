/*
 * Builds a modifier through lmInit, which runs init on the new object. Each step goes through the
 * virtual set and stop hooks, and the start and end setters keep the interpolator in step with the
 * stored values.
 */
#include "echora/ECPropertyModifier.h"

LMRef<ECPropertyModifier> ECPropertyModifier::create(LMObject* target, int32_t type, float startVal, float endVal)
{
    return lmInit(new ECPropertyModifier, [&](ECPropertyModifier& m) { return m.init(target, type, startVal, endVal); });
}

bool ECPropertyModifier::init(LMObject* target, int32_t type, float startVal, float endVal)
{
    target_ = LMRef<LMObject>(target);
    startValue_ = startVal;
    endValue_ = endVal;
    interpolator_ = ECFloatInterpolator::create(type, startVal, endVal);
    stopTargetWhenComplete_ = false;
    return true;
}

void ECPropertyModifier::modify(float t)
{
    // From t of 1 on, the stored end value is set exactly rather than interpolated, so a driver
    // that overshoots still lands on the end.
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_)
        _stopTarget();
}

void ECPropertyModifier::setStartValue(float value)
{
    startValue_ = value;
    interpolator_->setStart(value);
}

void ECPropertyModifier::setEndValue(float value)
{
    endValue_ = value;
    interpolator_->setEnd(value);
}
