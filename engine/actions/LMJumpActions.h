#pragma once
// Moving a node in parabolic jumps: by an offset, or to a destination. The jump arithmetic is
// single precision.

#include "actions/LMActionInterval.h"

#include "Geometry.h"

class LMJumpBy : public LMActionInterval {
public:
    static LMRef<LMJumpBy> actionWithDuration(lmTime duration, Point offset, float height, uint64_t jumps);
    virtual bool initWithDuration(lmTime duration, Point offset, float height, uint64_t jumps);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMJumpBy() = default;
    using LMActionInterval::initWithDuration;

    Point startPosition_;
    Point delta_;
    float height_ = 0;
    uint64_t jumps_ = 0;
};

// The destination stays in a field of its own, so the action can be started again; like the
// other absolute actions it has no reverse.
class LMJumpTo : public LMJumpBy {
public:
    static LMRef<LMJumpTo> actionWithDuration(lmTime duration, Point position, float height, uint64_t jumps);
    bool initWithDuration(lmTime duration, Point position, float height, uint64_t jumps) override;

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    // The offset is the destination minus the position the node has now.
    void startWithTarget(LMObject* target) override;

protected:
    using LMActionInterval::initWithDuration;
    LMJumpTo() = default;

private:
    Point destination_;
};
