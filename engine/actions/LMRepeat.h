#pragma once
// A finite action played a number of times in a row. It counts at most one repetition per
// update, so a late frame is caught up by the following ones.

#include "actions/LMActionInterval.h"

class LMRepeat : public LMActionInterval {
public:
    static LMRef<LMRepeat> actionWithAction(LMFiniteTimeAction* action, uint64_t times);
    // The duration is the inner duration times `times`.
    virtual bool initWithAction(LMFiniteTimeAction* action, uint64_t times);

    LMFiniteTimeAction* innerAction() const { return innerAction_.get(); }
    void setInnerAction(LMFiniteTimeAction* action) { innerAction_ = LMRef<LMFiniteTimeAction>(action); }

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    void update(lmTime time) override;
    // Every repetition has been counted.
    bool isDone() const override;

protected:
    LMRepeat() = default;

private:
    uint64_t times_ = 0;
    // Repetitions completed.
    uint64_t total_ = 0;
    LMRef<LMFiniteTimeAction> innerAction_;
};
