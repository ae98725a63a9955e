#pragma once
// The amplitude shared by the vertex-grid and tiled-grid wave effects, over either base action.

#include "content/grid/LMGridAction.h"

// An effect whose strength is amplitude x amplitude rate (the rate starts at 1 and is what the
// amplitude actions ramp).
template <class GridAction>
class LMAmplitudeEffect : public GridAction {
public:
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() const override { return amplitudeRate_; }

protected:
    LMAmplitudeEffect() = default;

    bool initWithAmplitude(float amplitude, lmGridSize gridSize, lmTime duration)
    {
        if (!this->initWithSize(gridSize, duration))
            return false;
        amplitude_ = amplitude;
        amplitudeRate_ = 1.0f;
        return true;
    }

    // Strength at full rate.
    float strength() const { return amplitude_ * amplitudeRate_; }

    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};
