#pragma once
// A full-window node that can take touches (through the engine's touch dispatcher) and
// accelerometer readings, registered exactly while it runs.

#include "nodes/LMNode.h"
#include "touch/LMTouchDelegate.h"
#include "window/Accelerometer.h"

class LMLayer : public LMNode,
                public LMStandardTouchDelegate,
                public LMTargetedTouchDelegate,
                public AccelerometerDelegate {
public:
    static LMRef<LMLayer> node();
    // Anchor (0.5, 0.5), content size = the director's window size, no relative anchor point.
    bool init() override;

    // Registers as a standard touch delegate at priority 0; targeted layers override it.
    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return isTouchEnabled_; }
    // While running, (un)registers with the touch dispatcher at once.
    void setIsTouchEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
    // While running, becomes (or stops being) the accelerometer's delegate at once.
    void setIsAccelerometerEnabled(bool enabled);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // A layer registered as a targeted delegate must override this.
    bool lmTouchBegan(Touch* touch, TouchEvent* event) override;
    void accelerometerDidAccelerate(Accelerometer*, const Acceleration&) override {}

protected:
    LMLayer() = default;
    ~LMLayer() override;

private:
    void becomeAccelerometerDelegate();
    // Only when the layer is the delegate: another layer may have taken over since.
    void resignAccelerometerDelegate();

    bool isTouchEnabled_ = false;
    bool isAccelerometerEnabled_ = false;
};
