#pragma once
// Two finite actions one after the other. The split between them is fixed when the sequence
// starts; each part is started only when the sequence reaches it and always receives update 1
// before the next one starts, so instant actions at the end act in the frame the movement ends.

#include "actions/LMActionInterval.h"

#include <initializer_list>
#include <span>
#include <vector>

class LMSequence : public LMActionInterval {
public:
    static LMRef<LMSequence> actionOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two);
    // Left fold: a, b, c runs as (a then b) then c. A list of one action answers that action
    // itself; an empty list, or one whose first action is null, answers null.
    static LMRef<LMFiniteTimeAction> actions(std::initializer_list<LMRef<LMFiniteTimeAction>> actions);
    static LMRef<LMFiniteTimeAction> actionsWithArray(const std::vector<LMRef<LMFiniteTimeAction>>& actions);
    // The duration is the sum of the two.
    virtual bool initOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two);

    LMRef<LMAction> copy() const override;
    // The second part's reverse, then the first's.
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    // Stops the parts that are running.
    void stop() override;
    void update(lmTime time) override;

protected:
    LMSequence() = default;

private:
    void startPart(int index);
    void finishPart(int index);

    LMRef<LMFiniteTimeAction> actions_[2];
    float split_ = 0;
    // The part updated last: -1 none yet, 0 the first, 1 the second.
    int32_t last_ = -1;
};

// The left fold of LMSequence::actions, shared with LMSpawn: Pair::actionOne joins two actions.
template <class Pair>
LMRef<LMFiniteTimeAction> lmFoldActions(std::span<const LMRef<LMFiniteTimeAction>> list)
{
    if (list.empty() || !list[0])
        return nullptr;
    LMRef<LMFiniteTimeAction> folded = list[0];
    for (const LMRef<LMFiniteTimeAction>& next : list.subspan(1))
        folded = Pair::actionOne(folded.get(), next.get());
    return folded;
}
