#pragma once
// What a gesture collector's delegate hears. Every message is optional: the delegate declares
// the ones it takes in `gestureMessages`, and the collector sends only those (a shape the
// delegate does not take counts as not recognised).

#include "gestures/GestureShapes.h"

#include <cstdint>

class GestureComplete {
public:
    enum Message : uint32_t {
        kCircle = 1 << 0,
        kX = 1 << 1,
        kSquare = 1 << 2,
        kSwipeLeft = 1 << 3,
        kSwipeRight = 1 << 4,
        kSwipeUp = 1 << 5,
        kSwipeDown = 1 << 6,
    };

    // The Message bits of the messages this delegate takes.
    virtual uint32_t gestureMessages() const = 0;

    virtual void circleComplete(GestureCircle) {}
    virtual void xComplete(GestureX) {}
    virtual void squareComplete(GestureSquare) {}
    virtual void swipeLeftComplete() {}
    virtual void swipeRightComplete() {}
    virtual void swipeUpComplete() {}
    virtual void swipeDownComplete() {}

protected:
    ~GestureComplete() = default;
};
