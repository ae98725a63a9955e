#pragma once
// Skewing a node (degrees): to angles the short way round, or by angles. The start skew X is
// reduced modulo 180, the start skew Y modulo 360.

#include "actions/LMActionInterval.h"

class LMSkewTo : public LMActionInterval {
public:
    static LMRef<LMSkewTo> actionWithDuration(lmTime duration, float skewX, float skewY);
    virtual bool initWithDuration(lmTime duration, float skewX, float skewY);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMSkewTo() = default;
    using LMActionInterval::initWithDuration;

    // The relative amounts of LMSkewBy.
    float skewX_ = 0, skewY_ = 0;
    float startSkewX_ = 0, startSkewY_ = 0;
    float endSkewX_ = 0, endSkewY_ = 0;
    float deltaX_ = 0, deltaY_ = 0;
};

class LMSkewBy : public LMSkewTo {
public:
    static LMRef<LMSkewBy> actionWithDuration(lmTime duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(lmTime duration, float deltaSkewX, float deltaSkewY) override;

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    using LMActionInterval::initWithDuration;
    LMSkewBy() = default;
};
