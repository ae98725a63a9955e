#pragma once
// Plays a finite action backwards in time: the inner action receives 1 - t.

#include "actions/LMActionInterval.h"

class LMReverseTime : public LMActionInterval {
public:
    static LMRef<LMReverseTime> actionWithAction(LMFiniteTimeAction* action);
    virtual bool initWithAction(LMFiniteTimeAction* action);

    LMRef<LMAction> copy() const override;
    // A copy of the inner action: forwards again.
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    void update(lmTime time) override;

protected:
    LMReverseTime() = default;

private:
    LMRef<LMFiniteTimeAction> other_;
};
