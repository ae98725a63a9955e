#pragma once
// The frame-rate label as the director uses it. The labels provide the real one through a maker
// (LMFrameRateAtlasLabel::install); without a maker, or when it answers null, the director still
// counts frames but draws nothing.

#include "LMObject.h"

#include <functional>

class LMFrameRateLabel : public LMObject {
public:
    virtual void setString(const char* text) = 0;
    // Draws in the current GL state, without a node transform.
    virtual void draw() = 0;
};

// Called once when the director sets its GL defaults and has no label yet.
using LMFrameRateLabelMaker = std::function<LMRef<LMFrameRateLabel>()>;
