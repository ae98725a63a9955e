#pragma once
// An on/off switch: a tap flips it and sends value-changed; setting it in code sends nothing.

#include "Control.h"

class Switch : public Control {
public:
    // Switches have the platform's fixed size, whatever frame they are given.
    static LMRef<Switch> switchWithFrame(const Rect& frame);

    bool isOn() const { return on_; }
    // `animated` slides the knob on screen only.
    void setOn(bool on, bool animated = false);

    static constexpr Size kSize{51, 31};

    ViewKind viewKind() const override { return ViewKind::Switch; }

protected:
    Switch() = default;
    bool initWithFrame(const Rect& frame) override;
    void endTracking(const Point& location, bool inside) override;

private:
    bool on_ = false;
};
