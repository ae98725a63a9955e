/*
 * Runs two parts back to back on one target. The start fixes the fraction of time owned by the
 * first part. Each update picks the part that owns the progress, rescales the progress into that
 * part's own 0 to 1, and finishes and starts parts as the owner changes.
 */
#include "actions/LMSequence.h"

#include "actions/lmActionTarget.h"

#include "Log.h"

LMRef<LMSequence> LMSequence::actionOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two)
{
    return lmInit(new LMSequence, [&](LMSequence& s) { return s.initOne(one, two); });
}

LMRef<LMFiniteTimeAction> LMSequence::actions(std::initializer_list<LMRef<LMFiniteTimeAction>> actions)
{
    return lmFoldActions<LMSequence>({actions.begin(), actions.size()});
}

LMRef<LMFiniteTimeAction> LMSequence::actionsWithArray(const std::vector<LMRef<LMFiniteTimeAction>>& actions)
{
    return lmFoldActions<LMSequence>(actions);
}

bool LMSequence::initOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two)
{
    LMAssert(one != nullptr && two != nullptr, "Sequence: arguments must be non-nil");
    LMAssert(one != actions_[0].get() && one != actions_[1].get() && two != actions_[0].get() &&
                 two != actions_[1].get(),
             "Sequence: re-init using the same parameters is not supported");
    if (!initWithDuration(one->duration() + two->duration()))
        return false;
    actions_[0] = LMRef<LMFiniteTimeAction>(one);
    actions_[1] = LMRef<LMFiniteTimeAction>(two);
    return true;
}

LMRef<LMAction> LMSequence::copy() const
{
    return actionOne(lmCopy(actions_[0].get()).get(), lmCopy(actions_[1].get()).get());
}

LMRef<LMFiniteTimeAction> LMSequence::reverse() const
{
    return actionOne(actions_[1]->reverse().get(), actions_[0]->reverse().get());
}

void LMSequence::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // Example: parts of 1 and 3 seconds give a split of 0.25.
    split_ = actions_[0]->duration() / duration_;
    // This is reset so that a restarted sequence begins with its first part again.
    last_ = -1;
}

void LMSequence::stop()
{
    lmStopIfRunning(actions_[0].get());
    lmStopIfRunning(actions_[1].get());
    LMActionInterval::stop();
}

void LMSequence::update(lmTime time)
{
    int found = 0;
    lmTime partTime = 0;
    if (time >= split_) {
        found = 1;
        // With split 0.25, time 0.625 maps to 0.5 in the second part. A split of 1 means the
        // second part has no length, so it gets 1 instead of a division by zero.
        partTime = split_ == 1 ? 1 : (time - split_) / (1 - split_);
    } else {
        // A split of 0 means the first part has no length, so no division takes place.
        partTime = split_ != 0 ? time / split_ : 1;
    }

    // The first update already lies in the second part: the first part still runs to its end.
    if (last_ == -1 && found == 1) {
        startPart(0);
        finishPart(0);
    }
    // When the owning part changes, the old part is finished before the new one is started.
    if (last_ != found) {
        if (last_ != -1)
            finishPart(last_);
        startPart(found);
    }
    actions_[found]->update(partTime);
    last_ = found;
}

void LMSequence::startPart(int index)
{
    actions_[index]->startWithTarget(target_);
}

void LMSequence::finishPart(int index)
{
    // The part gets update 1 first, so it reaches its end state before it is stopped.
    actions_[index]->update(1);
    actions_[index]->stop();
}
