#include "actions/LMRepeat.h"

#include "actions/lmActionTarget.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

LMRef<LMRepeat> LMRepeat::actionWithAction(LMFiniteTimeAction* action, uint64_t times)
{
    return lmInit(new LMRepeat, [&](LMRepeat& r) { return r.initWithAction(action, times); });
}

bool LMRepeat::initWithAction(LMFiniteTimeAction* action, uint64_t times)
{
    LMAssert(action != nullptr, "Repeat: action must be non-nil");
    if (!initWithDuration(action->duration() * static_cast<float>(times)))
        return false;
    times_ = times;
    innerAction_ = LMRef<LMFiniteTimeAction>(action);
    return true;
}

LMRef<LMAction> LMRepeat::copy() const
{
    return actionWithAction(lmCopy(innerAction_.get()).get(), times_);
}

LMRef<LMFiniteTimeAction> LMRepeat::reverse() const
{
    return actionWithAction(innerAction_->reverse().get(), times_);
}

void LMRepeat::startWithTarget(LMObject* target)
{
    total_ = 0;
    LMActionInterval::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

void LMRepeat::stop()
{
    lmStopIfRunning(innerAction_.get());
    LMActionInterval::stop();
}

void LMRepeat::update(lmTime time)
{
    lmTime repeated = time * static_cast<float>(times_);
    float nextEnd = static_cast<float>(total_ + 1);
    // A frame that lands exactly on the end of a repetition ends it there, rather than showing
    // the inner action's start state (fmod gives 0) one frame before its end state.
    if (repeated > nextEnd || (repeated == nextEnd && time < 1)) {
        innerAction_->update(1);
        ++total_;
        innerAction_->stop();
        innerAction_->startWithTarget(target_);
        // The part of the new repetition already passed; a frame that skipped whole
        // repetitions is caught up by the next updates, so the inner action never sees t > 1.
        innerAction_->update(std::min<lmTime>(repeated - static_cast<float>(total_), 1));
        return;
    }
    lmTime within = std::fmod(repeated, 1.0f);
    if (time == 1) {
        within = 1;
        ++total_;
    }
    innerAction_->update(std::min<lmTime>(within, 1));
}

bool LMRepeat::isDone() const
{
    return total_ == times_;
}
