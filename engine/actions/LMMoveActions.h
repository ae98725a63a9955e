#pragma once
// Moving a node in a straight line: to a position, or by an offset.

#include "actions/LMActionInterval.h"

#include "Geometry.h"

class LMMoveTo : public LMActionInterval {
public:
    // Position in points.
    static LMRef<LMMoveTo> actionWithDuration(lmTime duration, Point position);
    virtual bool initWithDuration(lmTime duration, Point position);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMMoveTo() = default;
    using LMActionInterval::initWithDuration;

    Point endPosition_;
    Point startPosition_;
    Point delta_;
};

class LMMoveBy : public LMMoveTo {
public:
    // Offset in points.
    static LMRef<LMMoveBy> actionWithDuration(lmTime duration, Point offset);
    bool initWithDuration(lmTime duration, Point offset) override;

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    // Keeps the offset instead of working it out from an end position.
    void startWithTarget(LMObject* target) override;

protected:
    using LMActionInterval::initWithDuration;
    LMMoveBy() = default;
};
