/*
 * Interpolators hold only a type and two ends; each call to interpolate works from those alone.
 */
#include "echora/ECFloatInterpolator.h"

#include <cmath>

LMRef<ECFloatInterpolator> ECFloatInterpolator::create(int32_t type, float startVal, float endVal)
{
    auto interpolator = LMRef<ECFloatInterpolator>::adopt(new ECFloatInterpolator);
    interpolator->interpolationType_ = type;
    interpolator->start_ = startVal;
    interpolator->end_ = endVal;
    return interpolator;
}

float ECFloatInterpolator::interpolate(float t) const
{
    const float s = start_;
    const float e = end_;
    // Written as !(t < 1) so that a NaN t also answers the end value.
    if (!(t < 1.0f))
        return e;
    switch (interpolationType_) {
    case ECInterpolationLinear:
        return s + (e - s) * t;
    case ECInterpolationSCurve: {
        const float t2 = t * t;  // single precision, the rest of the polynomial in double
        return float(s + double(e - s) * (3.0 - 2.0 * double(t)) * double(t2));
    }
    case ECInterpolationExponential:
        if (e > s) {
            // Rising exponential: at t = 0.5, k is 2^-5 - 0.001, about 0.030; at t = 0 it is set
            // to 0 so that the curve starts at s.
            const float k = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            return s + k * (e - s);
        }
        // Falling exponential: at t = 0.5 the factor is 1 - 2^-5, about 0.969.
        return s + (1.0f - std::pow(2.0f, -10.0f * t)) * (e - s);
    default:
        return 0.0f;
    }
}
