#pragma once
// The root of every action: something that changes one node over time, started on it, stepped
// once per frame and stopped when done.

#include "support/lmTypes.h"

#include "LMObject.h"

#include <cstdint>
#include <string>

// The tag of an action that has none.
inline constexpr int64_t kLMActionTagInvalid = -1;

class LMAction : public LMObject {
public:
    static LMRef<LMAction> action();
    virtual bool init();

    // A new, unstarted action of the same kind with the same parameters and tag.
    virtual LMRef<LMAction> copy() const;

    // Sets the target and the original target; every start resets the running state.
    virtual void startWithTarget(LMObject* target);
    // Clears the target; the original target stays, so the action manager can still find the
    // target the action belonged to.
    virtual void stop();
    virtual bool isDone() const;
    // One frame's time step.
    virtual void step(lmTime dt);
    // Applies the state at a normalised time (0 start, 1 end).
    virtual void update(lmTime time);

    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    // Neither is retained: the action manager keeps the target alive while it runs actions.
    LMObject* target() const { return target_; }
    LMObject* originalTarget() const { return originalTarget_; }

    std::string description() const override;

protected:
    LMAction() = default;

    LMObject* originalTarget_ = nullptr;
    LMObject* target_ = nullptr;
    int64_t tag_ = kLMActionTagInvalid;
};
