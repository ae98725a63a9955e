#include "LMActionManager.h"

#include "actions/LMAction.h"

#include "support/LMArray.h"

#include "Log.h"

#include <utility>

// The actions of one target.
struct LMActionManager::TargetRecord {
    TargetRecord* prev = nullptr;
    TargetRecord* next = nullptr;
    lmArray* actions = nullptr;
    LMObject* target = nullptr; // retained
    uint64_t actionIndex = 0;
    LMAction* currentAction = nullptr;
    // The running action was removed during its step and is released when the step returns.
    bool currentActionSalvaged = false;
    bool paused = false;
};

namespace {
constexpr uint64_t kActionsCapacity = 4;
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
    targets.reserve(64);
    LMScheduler::sharedScheduler()->scheduleUpdateForTarget(this, 0, false);
    return true;
}

LMActionManager::TargetRecord* LMActionManager::recordFor(const LMObject* target) const
{
    auto found = targets.find(target);
    return found == targets.end() ? nullptr : found->second;
}

void LMActionManager::addAction(LMAction* action, LMObject* target, bool paused)
{
    LMAssert(action != nullptr, "Argument action must be non-nil");
    LMAssert(target != nullptr, "Argument target must be non-nil");
    // Also on the target it last started on: an action held for two targets would be removed
    // from the later one's record only, and stopped by the other one every frame for ever.
    LMAssert(!isRunning(action, target) && !isRunning(action, action->originalTarget()),
             "runAction: Action already running");

    TargetRecord* record = recordFor(target);
    if (!record) {
        record = new TargetRecord;
        record->actions = lmArrayNew(kActionsCapacity);
        record->target = target;
        record->paused = paused;
        target->retain();
        targets.emplace(target, record);
        records_.append(record);
    }
    lmArrayAppendObjectWithResize(record->actions, action);
    action->startWithTarget(target);
}

bool LMActionManager::isRunning(const LMAction* action, const LMObject* target) const
{
    const TargetRecord* record = recordFor(target);
    return record && lmArrayContainsObject(record->actions, action);
}

void LMActionManager::removeAllActions()
{
    RecordList::Walk walk(records_);
    while (TargetRecord* record = walk.next())
        removeAllActionsFromTarget(record->target);
}

void LMActionManager::removeAllActionsFromTarget(LMObject* target)
{
    if (!target)
        return;
    TargetRecord* record = recordFor(target);
    if (!record)
        return;
    LMAction* running = record->currentAction;
    if (running && !record->currentActionSalvaged && lmArrayContainsObject(record->actions, running)) {
        running->retain();
        record->currentActionSalvaged = true;
    }
    lmArrayRemoveAllObjects(record->actions);
    freeOrSalvage(record);
}

void LMActionManager::removeAction(LMAction* action)
{
    if (!action)
        return;
    TargetRecord* record = recordFor(action->originalTarget());
    if (!record)
        return;
    uint64_t index = lmArrayGetIndexOfObject(record->actions, action);
    if (index != kLMNotFound)
        removeActionAt(record, index);
}

void LMActionManager::removeActionByTag(int64_t tag, LMObject* target)
{
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    LMAssert(target != nullptr, "Target should be ! nil");
    TargetRecord* record = recordFor(target);
    if (!record)
        return;
    for (uint64_t i = 0; i < record->actions->count; ++i) {
        auto* action = static_cast<LMAction*>(record->actions->objects[i]);
        if (action->tag() == tag && action->originalTarget() == target) {
            removeActionAt(record, i);
            return;
        }
    }
}

void LMActionManager::removeActionAt(TargetRecord* record, uint64_t index)
{
    LMObject* action = record->actions->objects[index];
    if (action == record->currentAction && !record->currentActionSalvaged) {
        action->retain();
        record->currentActionSalvaged = true;
    }
    lmArrayRemoveObjectAtIndex(record->actions, index);
    // As with the scheduler's timers: a step back, wrapping below 0, and none from there.
    if (record->actionIndex + 1 > index)
        record->actionIndex--;
    if (record->actions->count == 0)
        freeOrSalvage(record);
}

void LMActionManager::freeOrSalvage(TargetRecord* record)
{
    if (record == currentTarget)
        currentTargetSalvaged = true;
    else
        deleteRecord(record);
}

void LMActionManager::deleteRecord(TargetRecord* record)
{
    // Out of the table first: releasing the actions or the target may call back into us.
    records_.unlink(record);
    targets.erase(record->target);
    lmArray* actions = record->actions;
    LMObject* target = record->target;
    delete record;
    lmArrayFree(actions);
    target->release();
}

LMAction* LMActionManager::getActionByTag(int64_t tag, LMObject* target) const
{
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    const TargetRecord* record = recordFor(target);
    if (!record)
        return nullptr;
    for (uint64_t i = 0; i < record->actions->count; ++i) {
        auto* action = static_cast<LMAction*>(record->actions->objects[i]);
        if (action->tag() == tag)
            return action;
    }
    return nullptr;
}

uint64_t LMActionManager::numberOfRunningActionsInTarget(LMObject* target) const
{
    const TargetRecord* record = recordFor(target);
    return record ? record->actions->count : 0;
}

void LMActionManager::pauseTarget(LMObject* target)
{
    if (TargetRecord* record = recordFor(target))
        record->paused = true;
}

void LMActionManager::resumeTarget(LMObject* target)
{
    if (TargetRecord* record = recordFor(target))
        record->paused = false;
}

void LMActionManager::update(lmTime dt)
{
    // A purge from inside a step must not free us while we run.
    LMRef<LMActionManager> keepAlive(this);
    RecordList::Walk walk(records_);
    while (TargetRecord* record = walk.next()) {
        currentTarget = record;
        currentTargetSalvaged = false;
        if (!record->paused)
            stepActionsOf(record, dt);
        const bool emptied = currentTargetSalvaged && record->actions->count == 0;
        currentTarget = nullptr;
        if (emptied)
            deleteRecord(record);
    }
}

void LMActionManager::stepActionsOf(TargetRecord* record, lmTime dt)
{
    // By index from the storage, re-reading the count: actions appended meanwhile run too.
    for (record->actionIndex = 0; record->actionIndex < record->actions->count; ++record->actionIndex) {
        auto* action = static_cast<LMAction*>(record->actions->objects[record->actionIndex]);
        record->currentAction = action;
        record->currentActionSalvaged = false;
        action->step(dt);
        if (!record->currentActionSalvaged && action->isDone()) {
            action->stop();
            if (!record->currentActionSalvaged) {
                record->currentAction = nullptr;
                removeAction(action);
            }
        }
        if (record->currentActionSalvaged)
            action->release();
        record->currentAction = nullptr;
    }
}
