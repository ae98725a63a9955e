#pragma once
// Maps a progress between 0 and 1 onto a value between a start and an end along one of three
// curves; fades, pans and pitch bends are built on it.
#include "LMObject.h"

#include <cstdint>

enum ECInterpolationType : int32_t {
    ECInterpolationLinear = 0,
    ECInterpolationSCurve = 1,
    ECInterpolationExponential = 2,
};

class ECFloatInterpolator : public LMObject {
public:
    static LMRef<ECFloatInterpolator> create(int32_t type, float startVal, float endVal);

    // The end value for any t not below 1; t below 0 is not clamped; an unknown type answers 0.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    int32_t interpolationType() const { return interpolationType_; }
    void setInterpolationType(int32_t type) { interpolationType_ = type; }

protected:
    ECFloatInterpolator() = default;

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    int32_t interpolationType_ = ECInterpolationLinear;
};
