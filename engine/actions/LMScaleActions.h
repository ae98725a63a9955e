#pragma once
// Scaling a node: to factors, or by factors (multiplying the scale it has when it starts).

#include "actions/LMActionInterval.h"

class LMScaleTo : public LMActionInterval {
public:
    static LMRef<LMScaleTo> actionWithDuration(lmTime duration, float scale);
    static LMRef<LMScaleTo> actionWithDuration(lmTime duration, float scaleX, float scaleY);
    bool initWithDuration(lmTime duration, float scale);
    virtual bool initWithDuration(lmTime duration, float scaleX, float scaleY);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMScaleTo() = default;
    using LMActionInterval::initWithDuration;

    float startScaleX_ = 1, startScaleY_ = 1;
    // The goal scales; for LMScaleBy the factors.
    float endScaleX_ = 1, endScaleY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

class LMScaleBy : public LMScaleTo {
public:
    static LMRef<LMScaleBy> actionWithDuration(lmTime duration, float factor);
    static LMRef<LMScaleBy> actionWithDuration(lmTime duration, float factorX, float factorY);

    LMRef<LMAction> copy() const override;
    // The inverse factors.
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMScaleBy() = default;
};
