#pragma once
// Switches a node's visibility on and off a number of times. Nothing restores the visibility at
// the end: the last update, which comes when the action is already done, changes nothing.

#include "actions/LMActionInterval.h"

class LMBlink : public LMActionInterval {
public:
    static LMRef<LMBlink> actionWithDuration(lmTime duration, uint64_t blinks);
    virtual bool initWithDuration(lmTime duration, uint64_t blinks);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void update(lmTime time) override;

protected:
    LMBlink() = default;
    using LMActionInterval::initWithDuration;

private:
    uint64_t times_ = 0;
};
