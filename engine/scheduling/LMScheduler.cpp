#include "LMScheduler.h"

#include "LMActionManager.h"
#include "LMTimer.h"

#include "support/LMArray.h"

#include "Log.h"

#include <utility>

// One per target with a per-frame update; lives in one of the three priority lists.
struct LMScheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    UpdateList* list = nullptr;
    LMUpdatable* target = nullptr; // retained
    int64_t priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// One per target with selector timers.
struct LMScheduler::SelectorRecord {
    SelectorRecord* prev = nullptr;
    SelectorRecord* next = nullptr;
    lmArray* timers = nullptr;
    LMObject* target = nullptr; // retained
    uint32_t timerIndex = 0;
    LMTimer* currentTimer = nullptr;
    // The running timer was removed during its call and is released when the call returns.
    bool currentTimerSalvaged = false;
    bool paused = false;
};

namespace {
constexpr uint64_t kTimersCapacity = 10;

template <class Map>
typename Map::mapped_type lookUp(const Map& map, const LMObject* target)
{
    auto found = map.find(target);
    return found == map.end() ? nullptr : found->second;
}
} // namespace

constinit LMSingleton<LMScheduler> LMScheduler::shared_;

LMScheduler* LMScheduler::sharedScheduler()
{
    return shared_.instance([] { return lmInit(new LMScheduler, &LMScheduler::init); });
}

void LMScheduler::purgeSharedScheduler()
{
    // The action manager is one of our updates: without this it would outlive us unscheduled.
    LMActionManager::purgeSharedManager();
    shared_.purge();
}

LMScheduler::LMScheduler()
{
    shared_.refuseSecond();
}

LMScheduler::~LMScheduler()
{
    unscheduleAllSelectors();
}

bool LMScheduler::init()
{
    timeScale_ = 1;
    hashForUpdates.reserve(64);
    hashForSelectors.reserve(64);
    return true;
}

void LMScheduler::scheduleSelector(Selector selector, LMObject* target, lmTime interval, bool paused)
{
    LMAssert(static_cast<bool>(selector), "Argument selector must be non-nil");
    LMAssert(target != nullptr, "Argument target must be non-nil");

    SelectorRecord* record = lookUp(hashForSelectors, target);
    if (!record) {
        record = new SelectorRecord;
        record->timers = lmArrayNew(kTimersCapacity);
        record->target = target;
        record->paused = paused;
        target->retain();
        hashForSelectors.emplace(target, record);
        selectors_.append(record);
    } else {
        LMAssert(record->paused == paused,
                 "LMScheduler. Trying to schedule a selector with a pause value different than the target");
    }

    for (uint64_t i = 0; i < record->timers->count; ++i) {
        auto* timer = static_cast<LMTimer*>(record->timers->objects[i]);
        if (timer->selector() == selector) {
            timer->setInterval(interval);
            return;
        }
    }
    LMRef<LMTimer> timer = LMTimer::timerWithTarget(target, selector, interval);
    lmArrayAppendObjectWithResize(record->timers, timer.get());
}

void LMScheduler::unscheduleSelector(Selector selector, LMObject* target)
{
    if (!target && !selector)
        return;
    LMAssert(target != nullptr, "Target MUST not be nil");
    LMAssert(static_cast<bool>(selector), "Selector MUST not be NULL");

    SelectorRecord* record = lookUp(hashForSelectors, target);
    if (!record)
        return;
    for (uint64_t i = 0; i < record->timers->count; ++i) {
        if (static_cast<LMTimer*>(record->timers->objects[i])->selector() == selector) {
            removeTimerAt(record, i);
            return;
        }
    }
}

void LMScheduler::removeTimerAt(SelectorRecord* record, uint64_t index)
{
    LMObject* timer = record->timers->objects[index];
    if (timer == record->currentTimer && !record->currentTimerSalvaged) {
        timer->retain();
        record->currentTimerSalvaged = true;
    }
    lmArrayRemoveObjectAtIndex(record->timers, index);
    // Removing at or before the running timer steps back, so that the tick continues with the
    // timer that moved into the hole. Below 0 the unsigned index wraps and the tick's increment
    // brings it back; the +1 keeps a wrapped index from stepping back again.
    if (record->timerIndex + 1 > index)
        record->timerIndex--;
    if (record->timers->count == 0)
        freeOrSalvage(record);
}

void LMScheduler::freeOrSalvage(SelectorRecord* record)
{
    if (record == currentTarget)
        currentTargetSalvaged = true;
    else
        freeSelectorRecord(record);
}

void LMScheduler::freeSelectorRecord(SelectorRecord* record)
{
    // Out of the table first: releasing the timers or the target may call back into us.
    selectors_.unlink(record);
    hashForSelectors.erase(record->target);
    lmArray* timers = record->timers;
    LMObject* target = record->target;
    delete record;
    lmArrayFree(timers);
    target->release();
}

LMScheduler::UpdateList& LMScheduler::listForPriority(int64_t priority)
{
    if (priority < 0)
        return updatesNeg;
    return priority == 0 ? updates0 : updatesPos;
}

void LMScheduler::scheduleUpdateForTarget(LMUpdatable* target, int64_t priority, bool paused)
{
    LMAssert(target != nullptr, "Argument target must be non-nil");
    if (UpdateEntry* existing = lookUp(hashForUpdates, target)) {
        existing->markedForDeletion = false;
        return;
    }

    auto* entry = new UpdateEntry;
    entry->list = &listForPriority(priority);
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    target->retain();
    hashForUpdates.emplace(target, entry);

    // Before the first greater priority, so equal priorities keep their registration order.
    UpdateEntry* before = nullptr;
    if (priority != 0)
        for (before = entry->list->head; before && before->priority <= priority; before = before->next) {}
    entry->list->insertBefore(entry, before);
}

void LMScheduler::unscheduleUpdateForTarget(LMObject* target)
{
    if (!target)
        return;
    UpdateEntry* entry = lookUp(hashForUpdates, target);
    if (!entry)
        return;
    if (updateHashLocked)
        entry->markedForDeletion = true;
    else
        removeUpdate(entry);
}

void LMScheduler::removeUpdate(UpdateEntry* entry)
{
    entry->list->unlink(entry);
    hashForUpdates.erase(entry->target);
    LMObject* target = entry->target;
    delete entry;
    target->release();
}

void LMScheduler::unscheduleAllSelectorsForTarget(LMObject* target)
{
    if (!target)
        return;
    // Asked before the selectors go: when the update entry holds the target, freeing the
    // selector record cannot free the target; without one there is nothing more to do.
    const bool hasUpdate = hashForUpdates.contains(target);

    if (SelectorRecord* record = lookUp(hashForSelectors, target)) {
        if (record->currentTimer && !record->currentTimerSalvaged) {
            record->currentTimer->retain();
            record->currentTimerSalvaged = true;
        }
        lmArrayRemoveAllObjects(record->timers);
        freeOrSalvage(record);
    }
    if (hasUpdate)
        unscheduleUpdateForTarget(target);
}

void LMScheduler::unscheduleAllSelectors()
{
    SelectorList::Walk walk(selectors_);
    while (SelectorRecord* record = walk.next())
        unscheduleAllSelectorsForTarget(record->target);
    unscheduleUpdatesIn(updates0);
    unscheduleUpdatesIn(updatesNeg);
    unscheduleUpdatesIn(updatesPos);
}

void LMScheduler::unscheduleUpdatesIn(UpdateList& list)
{
    // A walk: outside a tick, a released target may unschedule the entries after it.
    UpdateList::Walk walk(list);
    while (UpdateEntry* entry = walk.next())
        unscheduleUpdateForTarget(entry->target);
}

void LMScheduler::pauseTarget(LMObject* target)
{
    LMAssert(target != nullptr, "target must be non nil");
    setTargetPaused(target, true);
}

void LMScheduler::resumeTarget(LMObject* target)
{
    LMAssert(target != nullptr, "target must be non nil");
    setTargetPaused(target, false);
}

void LMScheduler::setTargetPaused(const LMObject* target, bool paused)
{
    if (SelectorRecord* record = lookUp(hashForSelectors, target))
        record->paused = paused;
    if (UpdateEntry* entry = lookUp(hashForUpdates, target))
        entry->paused = paused;
}

bool LMScheduler::isTargetPaused(LMObject* target) const
{
    LMAssert(target != nullptr, "target must be non nil");
    SelectorRecord* record = lookUp(hashForSelectors, target);
    return record && record->paused;
}

void LMScheduler::tick(lmTime dt)
{
    // A purge from inside a call-back must not free us while we run.
    LMRef<LMScheduler> keepAlive(this);
    updateHashLocked = true;
    if (timeScale_ != 1)
        dt *= timeScale_;

    runUpdates(updatesNeg, dt);
    runUpdates(updates0, dt);
    runUpdates(updatesPos, dt);
    runTimers(dt);

    removeMarkedUpdates(updatesNeg);
    removeMarkedUpdates(updates0);
    removeMarkedUpdates(updatesPos);
    updateHashLocked = false;
}

void LMScheduler::runUpdates(const UpdateList& list, lmTime dt)
{
    for (UpdateEntry* entry = list.head; entry;) {
        UpdateEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
        entry = next;
    }
}

void LMScheduler::removeMarkedUpdates(const UpdateList& list)
{
    // Still locked: a target released here that unschedules another only marks it.
    for (UpdateEntry* entry = list.head; entry;) {
        UpdateEntry* next = entry->next;
        if (entry->markedForDeletion)
            removeUpdate(entry);
        entry = next;
    }
}

void LMScheduler::runTimers(lmTime dt)
{
    SelectorList::Walk walk(selectors_);
    while (SelectorRecord* record = walk.next()) {
        currentTarget = record;
        currentTargetSalvaged = false;
        if (!record->paused)
            runTimersOf(record, dt);
        const bool emptied = currentTargetSalvaged && record->timers->count == 0;
        currentTarget = nullptr;
        if (emptied)
            freeSelectorRecord(record);
    }
}

void LMScheduler::runTimersOf(SelectorRecord* record, lmTime dt)
{
    for (record->timerIndex = 0; record->timerIndex < record->timers->count; ++record->timerIndex) {
        auto* timer = static_cast<LMTimer*>(record->timers->objects[record->timerIndex]);
        record->currentTimer = timer;
        record->currentTimerSalvaged = false;
        timer->update(dt);
        if (record->currentTimerSalvaged)
            timer->release();
        record->currentTimer = nullptr;
    }
}
