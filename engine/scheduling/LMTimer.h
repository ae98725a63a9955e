#pragma once
// Calls one selector of a target every tick or at an interval; the scheduler owns its timers.

#include "support/lmTypes.h"

#include "LMObject.h"
#include "Selector.h"

#include <string>

class LMTimer final : public LMObject {
public:
    // The target is not retained: the scheduler's record for it holds it.
    static LMRef<LMTimer> timerWithTarget(LMObject* target, Selector selector);
    static LMRef<LMTimer> timerWithTarget(LMObject* target, Selector selector, lmTime interval);

    // A timer needs a target and a selector: plain init fails "LMTimer: Init not supported.".
    bool init();
    bool initWithTarget(LMObject* target, Selector selector);
    bool initWithTarget(LMObject* target, Selector selector, lmTime interval);

    lmTime interval() const { return interval_; }
    void setInterval(lmTime interval) { interval_ = interval; }
    LMObject* target() const { return target_; }
    Selector selector() const { return selector_; }

    // One tick: the first tick only starts the clock (elapsed 0); when the elapsed time reaches
    // the interval the selector receives it and the clock restarts from 0.
    void update(lmTime dt);

    std::string description() const override;

protected:
    LMTimer() = default;

private:
    LMObject* target_ = nullptr;
    lmTime elapsed_ = -1;
    lmTime interval_ = 0;
    Selector selector_;
};
