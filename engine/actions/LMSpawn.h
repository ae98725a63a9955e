#pragma once
// Two finite actions at the same time. The spawn lasts as long as the longer one; the shorter
// one is padded with a delay, so it holds its end state until the spawn ends.

#include "actions/LMActionInterval.h"

#include <initializer_list>
#include <vector>

class LMSpawn : public LMActionInterval {
public:
    static LMRef<LMSpawn> actionOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two);
    // Left fold as LMSequence::actions: a list of one answers that action, an empty one null.
    static LMRef<LMFiniteTimeAction> actions(std::initializer_list<LMRef<LMFiniteTimeAction>> actions);
    static LMRef<LMFiniteTimeAction> actionsWithArray(const std::vector<LMRef<LMFiniteTimeAction>>& actions);
    virtual bool initOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    void update(lmTime time) override;

protected:
    LMSpawn() = default;

private:
    LMRef<LMFiniteTimeAction> one_;
    LMRef<LMFiniteTimeAction> two_;
};
