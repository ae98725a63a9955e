#pragma once
// An action with a known length in seconds, which can build its own reverse; the base of the
// timed and the instant actions.

#include "actions/LMAction.h"

class LMFiniteTimeAction : public LMAction {
public:
    lmTime duration() const { return duration_; }
    void setDuration(lmTime duration) { duration_ = duration; }

    // A new, unstarted action that plays the motion backwards; null when there is none.
    virtual LMRef<LMFiniteTimeAction> reverse() const;

protected:
    LMFiniteTimeAction() = default;

    lmTime duration_ = 0;
};

// A copy with the static type of the original (copies keep their class).
template <class T>
LMRef<T> lmCopy(const T* action)
{
    return LMRef<T>::adopt(static_cast<T*>(action->copy().leak()));
}
