#include "LMActionManager.h"

#include "actions/LMAction.h"
#include "nodes/LMNode.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <utility>

namespace {
auto identicalTo(const LMAction* action)
{
    return [action](const LMAction& candidate) { return &candidate == action; };
}
} // namespace

constinit LMSingleton<LMActionManager> LMActionManager::shared_;

LMActionManager* LMActionManager::sharedManager()
{
    return shared_.instance([] { return lmInit(new LMActionManager, &LMActionManager::init); });
}

void LMActionManager::purgeSharedManager()
{
    LMRef<LMActionManager> manager = shared_.take();
    if (!manager)
        return;
    // A scheduler purged first has dropped us already; asking for it here would make a new one.
    if (LMScheduler* scheduler = LMScheduler::shared_.peek())
        scheduler->unscheduleUpdateForTarget(manager.get());
}

LMActionManager::LMActionManager()
{
    shared_.refuseSecond();
}

LMActionManager::~LMActionManager()
{
    removeAllActions();
}

bool LMActionManager::init()
{
    LMScheduler::sharedScheduler()->scheduleUpdateForTarget(this, 0, false);
    return true;
}

void LMActionManager::addAction(LMAction* action, LMObject* target, bool paused)
{
    LMAssert(action != nullptr, "Argument action must be non-nil");
    LMAssert(target != nullptr, "Argument target must be non-nil");
    // Also on the target it last started on: an action held for two targets would be removed
    // from the later one's record only, and stopped by the other one every frame for ever.
    LMAssert(!isRunning(action, target) && !isRunning(action, action->originalTarget()),
             "runAction: Action already running");

    targets_.append(target, paused, LMRef<LMAction>(action));
    action->startWithTarget(target);
}

bool LMActionManager::isRunning(const LMAction* action, const LMObject* target) const
{
    const ActionLists::Record* record = targets_.find(target);
    return record && record->findFirst(identicalTo(action));
}

void LMActionManager::removeAllActions()
{
    targets_.removeAll();
}

void LMActionManager::removeAllActionsFromTarget(LMObject* target)
{
    if (!target)
        return;
    if (ActionLists::Record* record = targets_.find(target))
        targets_.removeAll(*record);
}

void LMActionManager::removeAction(LMAction* action)
{
    if (!action)
        return;
    if (ActionLists::Record* record = targets_.find(action->originalTarget()))
        targets_.removeFirst(*record, identicalTo(action));
}

void LMActionManager::removeActionByTag(int64_t tag, LMObject* target)
{
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    LMAssert(target != nullptr, "Target should be ! nil");
    if (ActionLists::Record* record = targets_.find(target))
        targets_.removeFirst(*record, [tag, target](const LMAction& action) {
            return action.tag() == tag && action.originalTarget() == target;
        });
}

LMAction* LMActionManager::getActionByTag(int64_t tag, LMObject* target) const
{
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    const ActionLists::Record* record = targets_.find(target);
    return record ? record->findFirst([tag](const LMAction& action) { return action.tag() == tag; }) : nullptr;
}

uint64_t LMActionManager::numberOfRunningActionsInTarget(LMObject* target) const
{
    const ActionLists::Record* record = targets_.find(target);
    return record ? record->items().size() : 0;
}

void LMActionManager::pauseTarget(LMObject* target)
{
    if (ActionLists::Record* record = targets_.find(target))
        record->setPaused(true);
}

void LMActionManager::resumeTarget(LMObject* target)
{
    if (ActionLists::Record* record = targets_.find(target))
        record->setPaused(false);
}

void LMActionManager::update(lmTime dt)
{
    // A purge from inside a step must not free us while we run.
    LMRef<LMActionManager> keepAlive(this);
    targets_.walk([this, dt](ActionLists::Record& record, LMAction& action) { stepAction(record, action, dt); });
}

void LMActionManager::stepAction(ActionLists::Record& record, LMAction& action, lmTime dt)
{
    // A hidden node's actions (a hint nudging while it waits) show nothing by themselves; what
    // they change that shows counts through its own setter. Once a change is noted, the cast
    // that tells is not needed.
    if (!VisibleChanges::pending()) {
        const auto* node = dynamic_cast<const LMNode*>(record.target());
        if (!node || node->visible())
            VisibleChanges::note();
    }
    action.step(dt);
    // An action removed during its step is neither stopped nor removed again.
    if (!targets_.isVisiting(record, action) || !action.isDone())
        return;
    action.stop();
    if (targets_.isVisiting(record, action))
        removeAction(&action);
}
