#include "LMScheduler.h"

#include "LMActionManager.h"
#include "LMTimer.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <utility>

// One per target with a per-frame update; lives in one of the three priority lists.
struct LMScheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    UpdateList* list = nullptr;
    LMRef<LMUpdatable> target;
    int64_t priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

namespace {
auto calling(const Selector& selector)
{
    return [&selector](const LMTimer& timer) { return timer.selector() == selector; };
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
    hashForUpdates_.reserve(64);
    return true;
}

void LMScheduler::scheduleSelector(Selector selector, LMObject* target, lmTime interval, bool paused)
{
    LMAssert(static_cast<bool>(selector), "Argument selector must be non-nil");
    LMAssert(target != nullptr, "Argument target must be non-nil");

    if (const auto* record = hashForSelectors_.find(target)) {
        LMAssert(record->paused() == paused,
                 "LMScheduler. Trying to schedule a selector with a pause value different than the target");
        if (LMTimer* timer = record->findFirst(calling(selector))) {
            timer->setInterval(interval);
            return;
        }
    }
    hashForSelectors_.append(target, paused, LMTimer::timerWithTarget(target, selector, interval));
}

void LMScheduler::unscheduleSelector(Selector selector, LMObject* target)
{
    if (!target && !selector)
        return;
    LMAssert(target != nullptr, "Target MUST not be nil");
    LMAssert(static_cast<bool>(selector), "Selector MUST not be NULL");

    if (auto* record = hashForSelectors_.find(target))
        hashForSelectors_.removeFirst(*record, calling(selector));
}

LMScheduler::UpdateEntry* LMScheduler::findUpdate(const LMObject* target) const
{
    auto found = hashForUpdates_.find(target);
    return found == hashForUpdates_.end() ? nullptr : found->second.get();
}

LMScheduler::UpdateList& LMScheduler::listForPriority(int64_t priority)
{
    if (priority < 0)
        return updatesNeg_;
    return priority == 0 ? updates0_ : updatesPos_;
}

void LMScheduler::scheduleUpdateForTarget(LMUpdatable* target, int64_t priority, bool paused)
{
    LMAssert(target != nullptr, "Argument target must be non-nil");
    if (UpdateEntry* existing = findUpdate(target)) {
        existing->markedForDeletion = false;
        return;
    }

    UpdateEntry& entry = *hashForUpdates_.emplace(target, std::make_unique<UpdateEntry>()).first->second;
    entry.list = &listForPriority(priority);
    entry.target = LMRef<LMUpdatable>(target);
    entry.priority = priority;
    entry.paused = paused;

    // Before the first greater priority, so equal priorities keep their registration order.
    UpdateEntry* before = nullptr;
    if (priority != 0)
        for (before = entry.list->head; before && before->priority <= priority; before = before->next) {}
    entry.list->insertBefore(&entry, before);
}

void LMScheduler::unscheduleUpdateForTarget(LMObject* target)
{
    if (!target)
        return;
    UpdateEntry* entry = findUpdate(target);
    if (!entry)
        return;
    if (updateHashLocked_)
        entry->markedForDeletion = true;
    else
        removeUpdate(entry);
}

void LMScheduler::removeUpdate(UpdateEntry* entry)
{
    entry->list->unlink(entry);
    // Out of the table before the target is released: its destructor may call back into us.
    auto removed = hashForUpdates_.extract(entry->target.get());
}

void LMScheduler::unscheduleAllSelectorsForTarget(LMObject* target)
{
    if (!target)
        return;
    // Asked before the selectors go: when the update entry holds the target, dropping the
    // selector record cannot free the target; without one there is nothing more to do.
    const bool hasUpdate = hashForUpdates_.contains(target);
    if (auto* record = hashForSelectors_.find(target))
        hashForSelectors_.removeAll(*record);
    if (hasUpdate)
        unscheduleUpdateForTarget(target);
}

void LMScheduler::unscheduleAllSelectors()
{
    hashForSelectors_.removeAll();
    unscheduleUpdatesIn(updates0_);
    unscheduleUpdatesIn(updatesNeg_);
    unscheduleUpdatesIn(updatesPos_);
}

void LMScheduler::unscheduleUpdatesIn(UpdateList& list)
{
    // A walk: outside a tick, a released target may unschedule the entries after it.
    UpdateList::Walk walk(list);
    while (UpdateEntry* entry = walk.next())
        unscheduleUpdateForTarget(entry->target.get());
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
    if (auto* record = hashForSelectors_.find(target))
        record->setPaused(paused);
    if (UpdateEntry* entry = findUpdate(target))
        entry->paused = paused;
}

bool LMScheduler::isTargetPaused(LMObject* target) const
{
    LMAssert(target != nullptr, "target must be non nil");
    const auto* record = hashForSelectors_.find(target);
    return record && record->paused();
}

void LMScheduler::tick(lmTime dt)
{
    // A purge from inside a call-back must not free us while we run.
    LMRef<LMScheduler> keepAlive(this);
    updateHashLocked_ = true;
    if (timeScale_ != 1)
        dt *= timeScale_;

    runUpdates(updatesNeg_, dt);
    runUpdates(updates0_, dt);
    runUpdates(updatesPos_, dt);
    hashForSelectors_.walk([dt](auto&, LMTimer& timer) { timer.update(dt); });

    removeMarkedUpdates(updatesNeg_);
    removeMarkedUpdates(updates0_);
    removeMarkedUpdates(updatesPos_);
    updateHashLocked_ = false;
}

void LMScheduler::runUpdates(const UpdateList& list, lmTime dt)
{
    for (UpdateEntry* entry = list.head; entry;) {
        UpdateEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion) {
            if (entry->target->updateIsVisibleChange())
                VisibleChanges::note();
            entry->target->update(dt);
        }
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
