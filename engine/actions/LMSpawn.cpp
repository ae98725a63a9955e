/*
 * Runs two parts on the same target over the same time. Building it pads the shorter part to the
 * longer length, so each update can pass the same progress to both, and start and stop reach both
 * parts.
 */
#include "actions/LMSpawn.h"

#include "actions/LMDelayTime.h"
#include "actions/LMSequence.h"
#include "actions/lmActionTarget.h"

#include "Log.h"

#include <algorithm>

namespace {

// The action followed by a delay that brings it to the given length.
LMRef<LMFiniteTimeAction> padded(LMFiniteTimeAction* action, lmTime length)
{
    // Example: parts of 1 and 3 seconds give the first part a delay of 2 behind it.
    LMRef<LMDelayTime> delay = LMDelayTime::actionWithDuration(length - action->duration());
    return LMSequence::actionOne(action, delay.get());
}

} // namespace

LMRef<LMSpawn> LMSpawn::actionOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two)
{
    return lmInit(new LMSpawn, [&](LMSpawn& s) { return s.initOne(one, two); });
}

LMRef<LMFiniteTimeAction> LMSpawn::actions(std::initializer_list<LMRef<LMFiniteTimeAction>> actions)
{
    return lmFoldActions<LMSpawn>({actions.begin(), actions.size()});
}

LMRef<LMFiniteTimeAction> LMSpawn::actionsWithArray(const std::vector<LMRef<LMFiniteTimeAction>>& actions)
{
    return lmFoldActions<LMSpawn>(actions);
}

bool LMSpawn::initOne(LMFiniteTimeAction* one, LMFiniteTimeAction* two)
{
    LMAssert(one != nullptr && two != nullptr, "Spawn: arguments must be non-nil");
    LMAssert(one != one_.get() && one != two_.get() && two != one_.get() && two != two_.get(),
             "Spawn: reinit using same parameters is not supported");
    lmTime d1 = one->duration();
    lmTime d2 = two->duration();
    if (!initWithDuration(std::max(d1, d2)))
        return false;
    // Equal lengths pad neither part.
    one_ = d1 < d2 ? padded(one, d2) : LMRef<LMFiniteTimeAction>(one);
    two_ = d2 < d1 ? padded(two, d1) : LMRef<LMFiniteTimeAction>(two);
    return true;
}

LMRef<LMAction> LMSpawn::copy() const
{
    // The copied parts already have the same length, so no further padding is added.
    return actionOne(lmCopy(one_.get()).get(), lmCopy(two_.get()).get());
}

LMRef<LMFiniteTimeAction> LMSpawn::reverse() const
{
    // A padded part is a sequence, so its reverse runs the delay's reverse before the action's
    // reverse.
    return actionOne(one_->reverse().get(), two_->reverse().get());
}

void LMSpawn::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void LMSpawn::stop()
{
    lmStopIfRunning(one_.get());
    lmStopIfRunning(two_.get());
    LMActionInterval::stop();
}

void LMSpawn::update(lmTime time)
{
    // Both parts last the spawn's full duration, so the same fraction is the same moment for each.
    one_->update(time);
    two_->update(time);
}
