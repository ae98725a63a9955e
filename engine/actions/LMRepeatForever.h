#pragma once
// Restarts a timed action every time it ends, for ever; only removal ends it. In the frame a
// cycle ends the inner action shows its start state again, and the time that ran past the end
// of the cycle is not carried into the next one. Stopping it clears only its own target: the
// inner action is not stopped.

#include "actions/LMActionInterval.h"

class LMRepeatForever : public LMAction {
public:
    static LMRef<LMRepeatForever> actionWithAction(LMActionInterval* action);
    virtual bool initWithAction(LMActionInterval* action);

    LMActionInterval* innerAction() const { return innerAction_.get(); }
    void setInnerAction(LMActionInterval* action) { innerAction_ = LMRef<LMActionInterval>(action); }

    LMRef<LMAction> copy() const override;
    LMRef<LMRepeatForever> reverse() const;

    void startWithTarget(LMObject* target) override;
    void step(lmTime dt) override;
    bool isDone() const override;

protected:
    LMRepeatForever() = default;

private:
    LMRef<LMActionInterval> innerAction_;
};
