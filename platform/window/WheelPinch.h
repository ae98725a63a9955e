#pragma once
// The wheel's two-finger pinch on the engine's canvas (see DesktopGestures.h): both fingers land
// at the pointer, each notch moves the second one so that the fingers' distance grows (notch up)
// or shrinks (down) by kWheelPinchStep, and they lift kWheelPinchLift after the last notch.
//
// A pinch handler that compares each move's finger distance with the one before, across
// pinches too, sees every notch go the wheel's way: the distance a pinch starts from is the
// one the last pinch ended at.

#include "DesktopGestures.h"
#include "DisplayBackend.h"
#include "foundation/RunLoop.h"

#include <functional>

class WheelPinch {
public:
    // Hands one finger's event to the window's touch path.
    using Send = std::function<void(PointerEvent::Phase phase, uint64_t id, Point location, double timestamp)>;

    explicit WheelPinch(Send send) : send_(std::move(send)) {}
    ~WheelPinch();
    WheelPinch(const WheelPinch&) = delete;
    WheelPinch& operator=(const WheelPinch&) = delete;

    // `notches` moves (positive: fingers apart) of the pinch at `point` (window points); the
    // fingers land first when they are up.
    void turn(int notches, Point point, double timestamp);
    // Lifts the fingers now when they are down (another touch is about to begin).
    void lift();
    // The fingers' touches were cancelled: they are up, with nothing sent; the next notch lands
    // them again.
    void forget();
    bool isDown() const { return down_; }

    // The fingers' ids: above any id the mouse or a touch screen gives.
    static constexpr uint64_t kFirstFinger = ~uint64_t{0} - 1;
    static constexpr uint64_t kSecondFinger = ~uint64_t{0};

private:
    Send send_;
    LMRef<Timer> liftTimer_;
    Point point_;
    double span_ = kWheelPinchSpan;
    double timestamp_ = 0;
    bool down_ = false;
};
