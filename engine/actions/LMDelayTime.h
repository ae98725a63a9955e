#pragma once
// A timed action that changes nothing: a pause inside a sequence.

#include "actions/LMActionInterval.h"

class LMDelayTime : public LMActionInterval {
public:
    static LMRef<LMDelayTime> actionWithDuration(lmTime duration);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void update(lmTime time) override;

protected:
    LMDelayTime() = default;
};
