#pragma once
// The engine singleton that calls code over time: per-frame updates ordered by priority and
// selector timers, both per target, with pausing per target and a global time scale.

#include "LMTimer.h"
#include "lmIntrusiveList.h"
#include "lmTargetLists.h"

#include "support/lmTypes.h"

#include "LMObject.h"
#include "LMSingleton.h"
#include "Selector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

// What a per-frame update target is: an object with a virtual update(dt). Nodes derive from it
// and override update; the default does nothing.
class LMUpdatable : public LMObject {
public:
    virtual void update(lmTime dt) { (void)dt; }
    // Whether a call of `update` counts as a visible change by itself (see VisibleChanges.h).
    virtual bool updateIsVisibleChange() const { return true; }

protected:
    LMUpdatable() = default;
};

// Targets are kept (retained) while they have a registration. Every change is safe from inside
// a call-back that the tick is running: per-frame removals are marked and applied at the end of
// the tick, and timers follow the rule of lmTargetLists (a removed timer lives until its call
// has returned). Main thread only.
class LMScheduler : public LMObject {
public:
    static LMScheduler* sharedScheduler();
    // Purges the action manager first (it is one of this scheduler's updates), then releases
    // the scheduler. Inside the scheduler's own tick the object lives until the tick ends.
    static void purgeSharedScheduler();

    float timeScale() const { return timeScale_; }
    void setTimeScale(float timeScale) { timeScale_ = timeScale; }

    // A second call for the same selector and target only changes the interval. The paused
    // value must agree with the target's other selectors.
    void scheduleSelector(Selector selector, LMObject* target, lmTime interval, bool paused);
    // A typed selector is checked against the target's class and the call when compiling.
    template <class C, auto Method, class T>
    void scheduleSelector(SelectorOf<C, Method> selector, T* target, lmTime interval, bool paused)
    {
        scheduleSelector(lmCheckedSelector<SelectorShape::Time, T>(selector), target, interval, paused);
    }
    void unscheduleSelector(Selector selector, LMObject* target);

    // One entry per target: a second call only cancels a pending removal. Lower priorities run
    // first; equal priorities in registration order.
    void scheduleUpdateForTarget(LMUpdatable* target, int64_t priority, bool paused);
    void unscheduleUpdateForTarget(LMObject* target);

    // Every selector and the per-frame update of one target.
    void unscheduleAllSelectorsForTarget(LMObject* target);
    void unscheduleAllSelectors();

    void pauseTarget(LMObject* target);
    void resumeTarget(LMObject* target);
    // The pause state of the target's selectors; false without any.
    bool isTargetPaused(LMObject* target) const;

    // One frame: per-frame updates (negative, zero, positive priorities), then the timers.
    void tick(lmTime dt);

protected:
    LMScheduler();
    ~LMScheduler() override;
    virtual bool init();

private:
    // The manager's purge unschedules it without creating a scheduler.
    friend class LMActionManager;

    struct UpdateEntry;
    using UpdateList = lmIntrusiveList<UpdateEntry>;

    static constexpr size_t kTimersCapacity = 10;
    static LMSingleton<LMScheduler> shared_;

    UpdateEntry* findUpdate(const LMObject* target) const;
    UpdateList& listForPriority(int64_t priority);
    void removeUpdate(UpdateEntry* entry);
    void runUpdates(const UpdateList& list, lmTime dt);
    void removeMarkedUpdates(const UpdateList& list);
    void unscheduleUpdatesIn(UpdateList& list);
    void setTargetPaused(const LMObject* target, bool paused);

    float timeScale_ = 1;
    UpdateList updatesNeg_;
    UpdateList updates0_;
    UpdateList updatesPos_;
    std::unordered_map<const LMObject*, std::unique_ptr<UpdateEntry>> hashForUpdates_;
    // The timers of each target, in registration order; removals during the tick follow the
    // table's rule.
    lmTargetLists<LMTimer> hashForSelectors_{kTimersCapacity};
    // While the tick runs, per-frame removals are only marked.
    bool updateHashLocked_ = false;
};
