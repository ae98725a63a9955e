#pragma once
// Runs a timed action with its time scaled by a factor, which may change while it runs.

#include "actions/LMActionInterval.h"

class LMSpeed : public LMAction {
public:
    static LMRef<LMSpeed> actionWithAction(LMActionInterval* action, float speed);
    virtual bool initWithAction(LMActionInterval* action, float speed);

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    LMActionInterval* innerAction() const { return innerAction_.get(); }
    void setInnerAction(LMActionInterval* action) { innerAction_ = LMRef<LMActionInterval>(action); }

    LMRef<LMAction> copy() const override;
    LMRef<LMSpeed> reverse() const;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    void step(lmTime dt) override;
    // The inner action's answer: a factor of 0 never finishes.
    bool isDone() const override;

protected:
    LMSpeed() = default;

private:
    LMRef<LMActionInterval> innerAction_;
    float speed_ = 1;
};
