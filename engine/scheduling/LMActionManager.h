#pragma once
// The engine singleton that runs actions on their targets: it starts each action when it is
// added, steps it every frame (as the scheduler's priority-0 update) and drops it when done.

#include "LMScheduler.h"

#include "actions/LMAction.h"

#include <cstddef>
#include <cstdint>

// The manager retains each action it holds and each target that has actions; an action's own
// reference to its target is not retained. Adding and removing is safe from inside a step, by
// the rule of lmTargetLists. Main thread only.
class LMActionManager : public LMUpdatable {
public:
    static LMActionManager* sharedManager();
    // Unschedules the manager's update and releases it; inside its own update the object lives
    // until the update ends.
    static void purgeSharedManager();

    // Starts the action on the target. A target that already has actions keeps its pause state.
    void addAction(LMAction* action, LMObject* target, bool paused);

    // Removing an action does not stop it: one removed from inside its own step (a call-back
    // that stops its node) must finish that step on its target. Only finished actions are
    // stopped, by the update.
    void removeAllActions();
    void removeAllActionsFromTarget(LMObject* target);
    // Found through the action's originalTarget.
    void removeAction(LMAction* action);
    void removeActionByTag(int64_t tag, LMObject* target);

    // The first action added with that tag, or null.
    LMAction* getActionByTag(int64_t tag, LMObject* target) const;
    uint64_t numberOfRunningActionsInTarget(LMObject* target) const;

    void pauseTarget(LMObject* target);
    void resumeTarget(LMObject* target);

    // Steps every action of every unpaused target once.
    void update(lmTime dt) override;
    // Only the actions it steps are changes.
    bool updateIsVisibleChange() const override { return false; }

protected:
    LMActionManager();
    ~LMActionManager() override;
    virtual bool init();

private:
    using ActionLists = lmTargetLists<LMAction>;

    static constexpr size_t kActionsCapacity = 4;
    static LMSingleton<LMActionManager> shared_;

    bool isRunning(const LMAction* action, const LMObject* target) const;
    void stepAction(ActionLists::Record& record, LMAction& action, lmTime dt);

    // The actions of each target, in the order the targets got their first action; removals
    // during the update follow the table's rule.
    ActionLists targets_{kActionsCapacity};
};
