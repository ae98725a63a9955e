#pragma once
// A timed action: it runs for a fixed duration and turns the time passed into a normalised time
// from 0 to 1 for update(). Every timed action of the engine inherits its step rule:
// the first step after a start applies the start state (update 0) and drops that frame's time;
// later steps add the frame time and call update(min(1, elapsed / duration)).

#include "actions/LMFiniteTimeAction.h"

class LMActionInterval : public LMFiniteTimeAction {
public:
    // A duration of exactly 0 is kept as the float epsilon, so such an action still takes two
    // frames: start state in the first, end state in the second.
    static LMRef<LMActionInterval> actionWithDuration(lmTime duration);
    // Not supported: a timed action needs a duration.
    bool init() override;
    virtual bool initWithDuration(lmTime duration);

    LMRef<LMAction> copy() const override;
    // Timed actions without a reverse of their own fail an assertion.
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void step(lmTime dt) override;
    // Elapsed time has reached the duration.
    bool isDone() const override;

    // Seconds since the first step.
    lmTime elapsed() const { return elapsed_; }

    // How strongly an effect with an amplitude is applied (0 to 1), set by the actions that
    // ramp it; timed actions without an amplitude fail an assertion.
    virtual void setAmplitudeRate(float rate);
    virtual float getAmplitudeRate() const;

protected:
    LMActionInterval() = default;

    lmTime elapsed_ = 0;
    bool firstTick_ = true;
};

// The reverse of a timed action as a timed action (composites that hold timed actions need it).
LMRef<LMActionInterval> lmReverseInterval(const LMActionInterval* action);
