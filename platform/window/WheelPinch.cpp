/*
 * Turns wheel notches into a two-finger touch sequence. turn lands both fingers at the point when
 * they are up, moves the second one along x once per notch, and re-arms a one-shot timer on the
 * main run loop that calls lift. lift ends both touches, while forget drops the state silently.
 * span_ is never reset, so each pinch starts where the last one ended.
 */
#include "WheelPinch.h"

#include <algorithm>

WheelPinch::~WheelPinch()
{
    // The timer's callback holds this, so it must not fire after destruction.
    if (liftTimer_)
        liftTimer_->invalidate();
}

void WheelPinch::turn(int notches, Point point, double timestamp)
{
    if (notches == 0)
        return;
    using Phase = PointerEvent::Phase;
    timestamp_ = timestamp;
    if (!down_) {
        down_ = true;
        point_ = point;
        send_(Phase::Began, kFirstFinger, point_, timestamp);
        send_(Phase::Began, kSecondFinger, point_, timestamp);
    }
    const double step = notches > 0 ? kWheelPinchStep : -kWheelPinchStep;
    // Steps n toward notches in its sign, one move per notch.
    for (int n = 0; n != notches; n += notches > 0 ? 1 : -1) {
        // Never closer than one step (thousands of notches in): the distance stays positive.
        span_ = std::max(kWheelPinchStep, span_ + step);
        send_(Phase::Moved, kSecondFinger, {point_.x + span_, point_.y}, timestamp);
    }
    if (liftTimer_)
        liftTimer_->invalidate();
    liftTimer_ = RunLoop::main()->scheduleTimer(kWheelPinchLift, false, [this](Timer&) { lift(); });
}

void WheelPinch::lift()
{
    // forget clears down_, so it is read first.
    const bool wasDown = down_;
    forget();
    if (!wasDown)
        return;
    // The lift is dated the delay after the last notch's time.
    const double timestamp = timestamp_ + kWheelPinchLift;
    send_(PointerEvent::Phase::Ended, kSecondFinger, {point_.x + span_, point_.y}, timestamp);
    send_(PointerEvent::Phase::Ended, kFirstFinger, point_, timestamp);
}

void WheelPinch::forget()
{
    if (liftTimer_) {
        liftTimer_->invalidate();
        liftTimer_ = nullptr;
    }
    down_ = false;
}
