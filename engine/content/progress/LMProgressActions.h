#pragma once
// Timed actions that move a progress timer's percentage: to a value from wherever it stands
// (a full timer starts again from 0), or from one value to another.

#include "actions/LMActionInterval.h"

class LMProgressTo : public LMActionInterval {
public:
    static LMRef<LMProgressTo> actionWithDuration(lmTime duration, float percent);
    virtual bool initWithDuration(lmTime duration, float percent);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMProgressTo() = default;
    using LMActionInterval::initWithDuration;

    float to_ = 0;
    float from_ = 0;
};

class LMProgressFromTo : public LMActionInterval {
public:
    static LMRef<LMProgressFromTo> actionWithDuration(lmTime duration, float fromPercentage, float toPercentage);
    virtual bool initWithDuration(lmTime duration, float fromPercentage, float toPercentage);

    LMRef<LMAction> copy() const override;
    // From and to swapped.
    LMRef<LMFiniteTimeAction> reverse() const override;
    void update(lmTime time) override;

protected:
    LMProgressFromTo() = default;
    using LMActionInterval::initWithDuration;

    float to_ = 0;
    float from_ = 0;
};
