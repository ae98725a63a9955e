#pragma once
// Turning a node (degrees, clockwise positive): to an angle the short way round, or by an angle.

#include "actions/LMActionInterval.h"

class LMRotateTo : public LMActionInterval {
public:
    static LMRef<LMRotateTo> actionWithDuration(lmTime duration, float angle);
    virtual bool initWithDuration(lmTime duration, float angle);

    LMRef<LMAction> copy() const override;
    // Reduces the node's rotation into one turn and the difference into [-180, 180].
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMRotateTo() = default;
    using LMActionInterval::initWithDuration;

private:
    float dstAngle_ = 0;
    float startAngle_ = 0;
    float diffAngle_ = 0;
};

class LMRotateBy : public LMActionInterval {
public:
    static LMRef<LMRotateBy> actionWithDuration(lmTime duration, float angle);
    virtual bool initWithDuration(lmTime duration, float angle);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMRotateBy() = default;
    using LMActionInterval::initWithDuration;

private:
    float angle_ = 0;
    float startAngle_ = 0;
};

// An angle reduced into (-period, period) with the sign of the angle, as fmodf does.
float lmReduceAngle(float angle, float period);
// A difference of angles folded into [-180, 180], so the turn goes the short way round.
float lmShortestTurn(float difference);
