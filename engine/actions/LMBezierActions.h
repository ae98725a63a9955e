#pragma once
// Moving a node along a cubic Bézier curve: relative to where it starts, or through absolute
// points. The curve is evaluated in single precision.

#include "actions/LMActionInterval.h"

#include "support/lmTypes.h"

class LMBezierBy : public LMActionInterval {
public:
    // End point and control points relative to the node's position at start.
    static LMRef<LMBezierBy> actionWithDuration(lmTime duration, const lmBezierConfig& bezier);
    virtual bool initWithDuration(lmTime duration, const lmBezierConfig& bezier);

    LMRef<LMAction> copy() const override;
    // The same curve run from its end: end -d, controls c - d and b - d.
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMBezierBy() = default;
    using LMActionInterval::initWithDuration;

    lmBezierConfig config_;
    Point startPosition_;
};

// The absolute points stay in a field of their own, so the action can be started again; like
// the other absolute actions it has no reverse.
class LMBezierTo : public LMBezierBy {
public:
    static LMRef<LMBezierTo> actionWithDuration(lmTime duration, const lmBezierConfig& bezier);
    bool initWithDuration(lmTime duration, const lmBezierConfig& bezier) override;

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    // The curve relative to the position the node has now.
    void startWithTarget(LMObject* target) override;

protected:
    using LMActionInterval::initWithDuration;
    LMBezierTo() = default;

private:
    lmBezierConfig toConfig_;
};
